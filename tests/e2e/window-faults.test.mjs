// Faults the running window must survive without losing a record: its web process killed, the
// app killed outright two seconds after a tick, the window closed right after a change, and a
// second start while the first runs.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';
import { appBinary, evaluate, launchApp } from './helpers/app.mjs';
import { openCheckTab, storedTick, toggleFirstTask } from './helpers/check-tab.mjs';
import { waitFor } from './helpers/session.mjs';

const commandName = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return null; // gone
  }
};
const isWebProcess = (pid) => /^WebKitWebProces/.test(commandName(pid) ?? '');

// The tick as the check tab shows it (the page starts on Today, so the tab is opened first).
async function shownTick(driver, { task }) {
  await openCheckTab(driver);
  return evaluate(driver, (id) => document.querySelector(`input[data-task="${id}"]`).checked, task);
}

describe('faults in the window', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  const ends = [
    ['killed with SIGKILL two seconds after a tick', (justBefore) => app.signalAndRestart('SIGKILL', justBefore), 2000],
    ['its window closed right after a tick', (justBefore) => app.closeWindowAndRestart(justBefore), 0],
  ];
  for (const [name, endAndRestart, waitMs] of ends) {
    test(`${name}: the tick is there at the next start`, async () => {
      await openCheckTab(app.driver);
      const tick = await endAndRestart(async (driver) => {
        const made = await toggleFirstTask(driver);
        await sleep(waitMs);
        return made;
      });
      assert.equal(await storedTick(app.driver, tick), tick.checked, name);
      assert.equal(await shownTick(app.driver, tick), tick.checked, name);
    });
  }
});

// Without automation the app runs as a person starts it: one instance per desktop session, and no
// WebDriver session to end with its web process. The load probe (built with the app) reports each
// document the app loads and paints.
describe('the app as a person starts it', () => {
  const probe = new URL('../../out/test/bench/libload-probe.so', import.meta.url).pathname;
  const skip = !existsSync(probe) && 'no load probe built';
  const start = () => {
    const child = spawn(appBinary(), [], {
      env: { ...process.env, LD_PRELOAD: probe },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    child.lines = [];
    child.stdout.on('data', (chunk) => child.lines.push(...String(chunk).split('\n').filter(Boolean)));
    child.ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve(code ?? signal)));
    return child;
  };
  const count = (child, mark) => child.lines.filter((line) => line.startsWith(`${mark} `)).length;
  const painted = (child, times, what) =>
    waitFor(() => count(child, 'today-painted') >= times, { timeoutMs: 30000, what });
  const tree = (pid) => {
    const children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
    return [...children, ...children.flatMap(tree)];
  };
  const stop = async (child) => {
    if (child && child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await child.ended;
    }
  };
  let running;
  after(() => stop(running));

  test('its web process killed: the window paints the page again, and every record is kept', { skip }, async () => {
    // A tick stored through the page first (closing the window writes it out).
    let app = await launchApp();
    await openCheckTab(app.driver);
    const tick = await app.closeWindowAndRestart(toggleFirstTask);
    assert.equal(await storedTick(app.driver, tick), tick.checked, 'stored before the fault');
    await app.close();

    running = start();
    await painted(running, 1, 'the window to paint its Today view');
    const web = tree(running.pid).filter(isWebProcess);
    assert.equal(web.length, 1, 'one web process');
    process.kill(web[0], 'SIGKILL');
    await painted(running, 2, 'the window to paint the page again after its web process was killed');
    assert.equal(running.exitCode, null, 'the app itself kept running');
    assert.notDeepEqual(tree(running.pid).filter(isWebProcess), web, 'a new web process draws the page');
    await stop(running);

    app = await launchApp();
    try {
      assert.equal(await storedTick(app.driver, tick), tick.checked, 'stored after the fault');
      assert.equal(await shownTick(app.driver, tick), tick.checked, 'shown after the fault');
    } finally {
      await app.close();
    }
  });

  test('a second start ends at once; the first window stays, with its one page and web process', { skip }, async () => {
    running = start();
    await painted(running, 1, 'the first window to paint its Today view');
    const second = start();
    const ended = await Promise.race([second.ended, sleep(15000).then(() => 'still running')]);
    assert.equal(ended, 0, 'the second start hands over and ends');
    assert.equal(second.lines.length, 0, 'the second start loaded nothing');
    await sleep(1000); // time for a second document or window to appear, if one were made
    assert.equal(running.exitCode, null, 'the first window still runs');
    assert.equal(count(running, 'load-finished'), 1, 'the first window did not load its page again');
    assert.equal(tree(running.pid).filter(isWebProcess).length, 1, 'one web process');
  });
});
