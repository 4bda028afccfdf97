// The desktop switches in the real window on the private desktop session: closing the window
// with "关闭窗口后继续提醒" off ends the app, with it on hides it while reminders still reach the
// notification server on their minute; a second start and a notification's click show the window
// again; the desktop entry's quit action and the card's quit button end the app with the last tick
// stored. "登录后自动在后台启动" writes a valid autostart entry and removes it, and a start as that
// entry fires reminders with no window mapped. Neither switch reaches the export file, and import
// and restore defaults leave both. The window's close button is pressed as a window manager
// does (tests/e2e/tools/x-window.cpp sends WM_DELETE_WINDOW).
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { By } from 'selenium-webdriver';
import { appBinary, evaluate, launchApp } from './helpers/app.mjs';
import { centred } from './helpers/typing.mjs';
import { openCheckTab, storedTick, toggleFirstTask } from './helpers/check-tab.mjs';
import { saveScreenshot } from './helpers/screenshot.mjs';
import { downloadedFiles, emptyDownloads, notifications, readDownload, sessionPaths, waitFor } from './helpers/session.mjs';

const run = promisify(execFile);
const root = fileURLToPath(new URL('../../', import.meta.url));
const X_WINDOW = path.join(root, 'out/test/tests/e2e/tools/x-window');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const NOTICE_TITLE = '晴日簿 仍在后台提醒';
const FOCUS_SECONDS = 1500; // the focus timer's first period
const config = () => process.env.XDG_CONFIG_HOME;
const settingsFile = () => path.join(config(), 'com.qingribu.app/desktop.ini');
const autostartFile = () => path.join(config(), 'autostart/com.qingribu.app.desktop');
const forgetSwitches = () => {
  rmSync(settingsFile(), { force: true });
  rmSync(autostartFile(), { force: true });
};

/** Mapped windows of the process (the X server's answer, not the page's). */
async function mappedWindows(pid) {
  const { stdout } = await run(X_WINDOW, [String(pid), 'mapped']);
  return Number(stdout.trim());
}

/** Presses the close button of the process's shown window, as a window manager does. */
const pressClose = (pid) => run(X_WINDOW, [String(pid), 'close']);

const isRunning = (pid) => {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
};

/** The words of an Exec line, as a desktop splits them (quotes and their backslash escapes). */
function execWords(line) {
  const words = [];
  const pattern = /"((?:[^"\\]|\\.)*)"|(\S+)/g;
  for (const m of line.matchAll(pattern)) words.push(m[1] !== undefined ? m[1].replace(/\\(.)/g, '$1') : m[2]);
  return words;
}

/** The Exec line of `group` in a desktop entry's text, its value's own escapes undone. */
function execOf(text, group) {
  const lines = text.split('\n');
  const start = lines.indexOf(`[${group}]`);
  const line = lines.slice(start + 1).find((l) => l.startsWith('Exec=') || l.startsWith('['));
  assert.ok(start >= 0 && line?.startsWith('Exec='), `${group} has an Exec line`);
  return line.slice(5).replace(/\\\\/g, '\\');
}

/** Runs `words` (an Exec line's) with the app's test build in place of the program's name. */
function runExec(words, { detached = false } = {}) {
  const [program, ...args] = words;
  const binary = program === 'qingribu' ? appBinary() : program;
  const child = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe'], detached });
  child.errors = '';
  child.stderr.on('data', (chunk) => {
    child.errors += chunk;
  });
  child.ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve(code ?? signal)));
  return child;
}

const ended = (child, ms = 15000) => Promise.race([child.ended, sleep(ms).then(() => 'still running')]);

// A reminder whose minute starts at least `leadMs` from now, stored as the only one; the page is
// loaded again so its scheduler has it. Gives back the minute's start (epoch ms) and its marker.
async function reminderInNextMinute(driver, leadMs) {
  const marker = `background-${Math.random().toString(36).slice(2, 8)}`;
  const minuteStart = await evaluate(
    driver,
    (text, lead) => {
      const start = Math.ceil((Date.now() + lead) / 60000) * 60000;
      const at = new Date(start);
      const time = `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`;
      localStorage.setItem('qingribu_alarms_v1', JSON.stringify([{ time, content: text, enabled: true, repeat: 'daily' }]));
      return start;
    },
    marker,
    leadMs,
  );
  await driver.navigate().refresh();
  await waitFor(async () => (await evaluate(driver, () => document.readyState)) === 'complete', { what: 'the reload' });
  return { marker, minuteStart };
}

// When the notification server's log first shows a Notify naming `marker`, in epoch ms.
async function notifiedAt(marker) {
  const log = readFileSync(sessionPaths().notifyLog, 'utf8');
  const line = log.split('\n').find((l) => l.includes(' Notify ') && l.includes(marker));
  return line ? Math.round(Number(line.split(' ')[0]) * 1000) : null;
}

async function lateness({ marker, minuteStart }) {
  const at = await waitFor(() => notifiedAt(marker), {
    timeoutMs: Math.max(0, minuteStart - Date.now()) + 10000,
    intervalMs: 200,
    what: `the reminder ${marker} at the notification server`,
  });
  return at - minuteStart;
}

// Clicks the notification that names `marker`, as a notification server reports a click: the
// mock numbers its notifications from 1 in the order they came.
async function clickNotification(marker) {
  const all = await notifications();
  const index = all.findIndex((n) => n.body.includes(marker) || n.title.includes(marker));
  assert.ok(index >= 0, `a notification naming ${marker}`);
  await run('gdbus', [
    'call', '--session', '--dest', 'org.freedesktop.Notifications', '--object-path', '/org/freedesktop/Notifications',
    '--method', 'org.freedesktop.DBus.Mock.EmitSignal', 'org.freedesktop.Notifications', 'ActionInvoked', 'us',
    `[<uint32 ${index + 1}>, <'default'>]`,
  ]);
}

async function openSettings(driver) {
  // Through the page's own click handling: the welcome guide may lie over the tabs after a restore.
  await evaluate(driver, () => document.querySelector('.nav-btn[data-tab="settings"]').click());
  await waitFor(async () => evaluate(driver, () => document.getElementById('desktopCard')?.hidden === false), {
    what: 'the 桌面 card',
  });
}

const shownSwitches = (driver) =>
  evaluate(driver, () =>
    Object.fromEntries([...document.querySelectorAll('[data-desktop-switch]')].map((b) => [b.dataset.desktopSwitch, b.checked])),
  );

// Clicks a switch of the card and waits until the host has answered and the card shows `on`.
async function setSwitch(driver, name, on) {
  const box = await driver.findElement(By.css(`[data-desktop-switch="${name}"]`));
  await driver.executeScript('arguments[0].scrollIntoView({block: "center"})', box);
  if ((await box.isSelected()) !== on) await box.click();
  await waitFor(async () => (await shownSwitches(driver))[name] === on && !(await evaluate(driver, (n) => document.querySelector(`[data-desktop-switch="${n}"]`).disabled, name)), {
    what: `the switch ${name} ${on ? 'on' : 'off'}`,
  });
}

const storedSettings = () => (existsSync(settingsFile()) ? readFileSync(settingsFile(), 'utf8') : '');
const keepRunningStored = () => /KeepRunningAfterClose=true/.test(storedSettings());

const PROFILE = { name: '小明' };
const notices = async () => (await notifications()).filter((n) => n.title === NOTICE_TITLE).length;

describe('closing the window', () => {
  let app;
  before(async () => {
    forgetSwitches();
    app = await launchApp({ profile: PROFILE, args: ['--unique'] });
  });
  after(async () => {
    await app?.close();
    forgetSwitches();
  });

  test('with the switch off, the close button ends the app, as it always did', async () => {
    assert.equal(keepRunningStored(), false);
    const { host } = await app.processes();
    await app.endAndRestart(async () => undefined, () => pressClose(host), 'the close button');
    assert.equal(isRunning(host), false);
  });

  test('with it on: the window hides, the app stays, a reminder reaches the server on its minute and the focus timer keeps time; a second start and a notification\'s click show the window', async () => {
    await openSettings(app.driver);
    await setSwitch(app.driver, 'keepRunningAfterClose', true);
    assert.equal(keepRunningStored(), true, 'the host stored the switch');
    const reminder = await reminderInNextMinute(app.driver, 15000);
    // A focus period runs through the hidden time.
    const timerStarted = await evaluate(app.driver, () => {
      document.querySelector('.nav-btn[data-tab="timer"]').click();
      document.getElementById('timerStart').click();
      return Date.now();
    });
    const { host } = await app.processes();
    const noticesBefore = await notices();

    await pressClose(host);
    await waitFor(async () => (await mappedWindows(host)) === 0, { what: 'the window to be unmapped' });
    await sleep(1000);
    assert.equal(isRunning(host), true, 'the app still runs');
    assert.equal(await evaluate(app.driver, () => document.visibilityState), 'hidden');
    await waitFor(async () => (await notices()) === noticesBefore + 1, { what: 'the notice about the background' });

    const lateMs = await lateness(reminder);
    assert.ok(lateMs >= 0 && lateMs <= 2000, `the reminder reached the server ${lateMs} ms after its minute began`);

    const second = runExec(['qingribu']);
    assert.equal(await ended(second), 0, `the second start hands over and ends: ${second.errors}`);
    await waitFor(async () => (await mappedWindows(host)) === 1, { what: 'the window to be shown again' });
    await waitFor(async () => (await evaluate(app.driver, () => document.visibilityState)) === 'visible', {
      what: 'the page to be visible again',
    });
    const timer = await evaluate(app.driver, () => ({ at: Date.now(), shown: document.getElementById('timerDisplay').textContent }));
    const [minutes, seconds] = timer.shown.split(':').map(Number);
    const trueLeft = FOCUS_SECONDS - (timer.at - timerStarted) / 1000;
    assert.ok(Math.abs(minutes * 60 + seconds - trueLeft) <= 2, `the focus timer shows ${timer.shown}, ${trueLeft.toFixed(1)} s were left`);

    // Closed again: hidden again, and the notice is not repeated.
    await pressClose(host);
    await waitFor(async () => (await mappedWindows(host)) === 0, { what: 'the window to be unmapped again' });
    await sleep(1000);
    assert.equal(await notices(), noticesBefore + 1, 'one notice only');
    assert.equal(isRunning(host), true);

    await clickNotification(reminder.marker);
    await waitFor(async () => (await mappedWindows(host)) === 1, { what: 'the window shown by the notification\'s click' });
  });

  const quits = [
    [
      'the desktop entry\'s quit action',
      async () => {
        const entry = readFileSync(path.join(root, 'packaging/com.qingribu.app.desktop'), 'utf8');
        assert.match(entry, /^Actions=.*\bquit;/m);
        const quit = runExec(execWords(execOf(entry, 'Desktop Action quit')));
        assert.equal(await ended(quit), 0, `the quit action ends at once: ${quit.errors}`);
      },
    ],
    [
      'the card\'s 退出晴日簿 button',
      async () => {
        // The answer may never come once the app has gone; its ending is what is awaited.
        void app.driver.executeScript("document.getElementById('quitApp').click()").catch(() => undefined);
      },
    ],
  ];
  for (const [name, quit] of quits) {
    test(`${name} ends the hidden app; a tick made just before is there at the next start`, async () => {
      assert.equal(keepRunningStored(), true);
      await openCheckTab(app.driver);
      const { host } = await app.processes();
      const tick = await app.endAndRestart(
        async (driver) => {
          const made = await toggleFirstTask(driver);
          await openSettings(driver);
          await pressClose(host);
          await waitFor(async () => (await mappedWindows(host)) === 0, { what: 'the window to be hidden' });
          return made;
        },
        quit,
        name,
      );
      assert.equal(isRunning(host), false);
      assert.equal(await storedTick(app.driver, tick), tick.checked, name);
      assert.equal(keepRunningStored(), true, 'the switch stays on');
    });
  }
});

describe('starting at login', () => {
  let app;
  let background;
  before(async () => {
    forgetSwitches();
    app = await launchApp({ profile: PROFILE, args: ['--unique'] });
    await openSettings(app.driver);
  });
  after(async () => {
    if (background && background.exitCode === null && background.signalCode === null) {
      background.kill('SIGTERM');
      await background.ended;
    }
    await app?.close();
    forgetSwitches();
  });

  test('the autostart entry appears, is valid and starts this program hidden; it goes with its switch', async () => {
    assert.equal(existsSync(autostartFile()), false);
    await setSwitch(app.driver, 'startAtLogin', true);
    await run('desktop-file-validate', [autostartFile()]);
    const entry = readFileSync(autostartFile(), 'utf8');
    assert.deepEqual(execWords(execOf(entry, 'Desktop Entry')), [realpathSync(appBinary()), '--background']);
    await setSwitch(app.driver, 'startAtLogin', false);
    assert.equal(existsSync(autostartFile()), false);
    assert.equal(keepRunningStored(), false, 'the other switch untouched');
  });

  test('a start as the autostart entry maps no window and still fires a reminder on its minute', async () => {
    await setSwitch(app.driver, 'startAtLogin', true);
    const reminder = await reminderInNextMinute(app.driver, 25000);
    await app.close(); // ends the app as a logout does; the reminder is stored
    app = null;

    background = runExec(execWords(execOf(readFileSync(autostartFile(), 'utf8'), 'Desktop Entry')));
    let mappedSeen = 0;
    const watch = (async () => {
      while (background.exitCode === null && Date.now() < reminder.minuteStart + 3000) {
        mappedSeen = Math.max(mappedSeen, await mappedWindows(background.pid));
        await sleep(250);
      }
    })();
    const lateMs = await lateness(reminder);
    await watch;
    assert.equal(background.exitCode, null, `the hidden app runs: ${background.errors}`);
    assert.equal(mappedSeen, 0, 'no window was ever mapped');
    assert.ok(lateMs >= 0 && lateMs <= 2000, `the reminder reached the server ${lateMs} ms after its minute began`);

    const again = runExec([appBinary(), '--background']);
    assert.equal(await ended(again), 0, 'a second start at login ends');
    await sleep(1000);
    assert.equal(await mappedWindows(background.pid), 0, 'and leaves the window hidden');

    const quit = runExec([appBinary(), '--quit']);
    assert.equal(await ended(quit), 0);
    assert.equal(await ended(background), 0, `the hidden app ends cleanly: ${background.errors}`);
  });
});

describe('the switches belong to this computer, not to the plan', () => {
  let app;
  let folder;
  before(async () => {
    forgetSwitches();
    folder = mkdtempSync(path.join(tmpdir(), 'qingribu-desktop-'));
    await emptyDownloads();
    app = await launchApp({ profile: PROFILE, args: ['--unique'] });
    await openSettings(app.driver);
    await setSwitch(app.driver, 'keepRunningAfterClose', true);
    await setSwitch(app.driver, 'startAtLogin', true);
  });
  after(async () => {
    await app?.close();
    forgetSwitches();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test('screenshots of the 桌面 card at 1024×720 and 360×480', async () => {
    const shots = process.env.QINGRIBU_SHOTS_DIR;
    // The card's top just below the header, which stays on screen; on a small screen, whose
    // save bar covers the bottom, also its end just above that bar.
    const views = [
      [1024, 720, 'top', ''],
      [360, 480, 'top', ''],
      [360, 480, 'end', '-end'],
    ];
    for (const [width, height, edge, suffix] of views) {
      await app.driver.manage().window().setRect({ width, height });
      await evaluate(app.driver, (at) => {
        const card = document.getElementById('desktopCard').getBoundingClientRect();
        if (at === 'top') {
          const header = document.querySelector('header')?.getBoundingClientRect().bottom ?? 0;
          window.scrollBy(0, card.top - Math.max(header, 0) - 12);
        } else {
          const bar = document.querySelector('.set-actions')?.getBoundingClientRect().top ?? window.innerHeight;
          window.scrollBy(0, card.bottom - Math.min(bar, window.innerHeight) + 12);
        }
      }, edge);
      const name = `desktop-card-${width}x${height}${suffix}.png`;
      await saveScreenshot(app.driver, name);
      if (shots) {
        mkdirSync(shots, { recursive: true });
        copyFileSync(path.join(root, 'artifacts/screenshots', name), path.join(shots, name));
      }
    }
    await app.driver.manage().window().setRect({ width: 1024, height: 720 });
  });

  async function acceptAlert(text) {
    const alert = await waitFor(async () => {
      try {
        return await app.driver.switchTo().alert();
      } catch {
        return false;
      }
    }, { what: 'a dialog' });
    if (text) assert.match(await alert.getText(), text);
    await alert.accept();
  }

  // Both switches on, in the host's files and on the card after the page is loaded again.
  async function bothStillOn(what) {
    assert.equal(keepRunningStored(), true, what);
    assert.equal(existsSync(autostartFile()), true, what);
    await app.driver.navigate().refresh();
    await openSettings(app.driver);
    assert.deepEqual(await shownSwitches(app.driver), { keepRunningAfterClose: true, startAtLogin: true }, what);
  }

  test('the export file holds neither switch; importing it and restoring defaults leave both', async () => {
    const before = { settings: storedSettings(), entry: readFileSync(autostartFile(), 'utf8') };
    // The data card sits below the backups list: brought to the middle, clear of the save bar.
    await (await centred(app.driver, '#exportSettings')).click();
    const [file] = await waitFor(async () => {
      const files = await downloadedFiles();
      return files.length === 1 && files;
    }, { what: 'the export file' });
    // Whole once it parses: the name may be there before the last bytes.
    const exported = await waitFor(async () => {
      const text = await readDownload(file);
      JSON.parse(text);
      return text;
    }, { what: 'the whole export file' });
    for (const word of ['keepRunning', 'AfterClose', 'startAtLogin', 'autostart', 'desktop.ini']) {
      assert.equal(exported.toLowerCase().includes(word.toLowerCase()), false, `the export mentions ${word}`);
    }
    assert.equal(
      await evaluate(app.driver, () => Object.keys(localStorage).filter((k) => /desktop|autostart|keepRunning|login/i.test(k)).length),
      0,
      'no switch in local storage',
    );

    const chosen = path.join(folder, file);
    writeFileSync(chosen, exported);
    await app.driver.findElement(By.id('importFile')).sendKeys(chosen);
    await acceptAlert(/导入成功/);
    await bothStillOn('after the import');

    await (await centred(app.driver, '#restoreDefaults')).click();
    await acceptAlert(); // the question
    await acceptAlert(/已恢复默认设置/);
    await bothStillOn('after restoring defaults');
    assert.deepEqual({ settings: storedSettings(), entry: readFileSync(autostartFile(), 'utf8') }, before);
  });

});
