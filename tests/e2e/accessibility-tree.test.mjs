// The real window speaks: the page's accessibility tree reaches the desktop's AT-SPI bus, where a
// screen reader finds the navigation as a tab list of five named tabs and the check-in's boxes
// named by their tasks. Read with Debian's AT-SPI bindings, as a screen reader reads it.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { appBinary } from './helpers/app.mjs';
import { seedProfile } from '../../bench/lib/seed-profile.mjs';
import { largeRecords, storageEntries } from '../../bench/lib/large-data.mjs';

const PROBE = fileURLToPath(new URL('./helpers/atspi-probe.py', import.meta.url));
const BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher';
const started = [];

after(() => {
  for (const child of started.reverse()) child.kill();
});

function start(command, args, env = process.env) {
  const child = spawn(command, args, { env, stdio: 'ignore' });
  started.push(child);
  return child;
}

// The session has no desktop shell to start the accessibility bus: it is started once, here.
let bus;
async function startWithReader(env = {}) {
  if (!bus) {
    bus = start(BUS_LAUNCHER, ['--launch-immediately']);
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
  return start(appBinary(), [], { ...process.env, ...env, GTK_A11Y: 'atspi', NO_AT_BRIDGE: '0' });
}

// Two windows would both answer to the probe: each test's app has ended before the next starts.
async function stopApp(app) {
  if (app.exitCode !== null || app.signalCode !== null) return;
  const ended = new Promise((resolve) => app.once('exit', resolve));
  app.kill();
  await ended;
}

const probe = (...args) => promisify(execFile)('/usr/bin/python3', [PROBE, 'qingribu', '60', ...args], { timeout: 90_000 });

test('the tab list, its five tabs and the named check boxes reach AT-SPI', async () => {
  const app = await startWithReader();
  const { stdout } = await probe();
  await stopApp(app);
  const tree = JSON.parse(stdout);
  assert.equal(tree.tabLists, 1, stdout);
  assert.deepEqual(tree.tabs, ['今日', '打卡', '番茄钟', '阅读', '设置']);
  // The preset tasks of a first start: each box is named by its task.
  assert.deepEqual(tree.checkBoxes, ['暑假作业', '口算', '练字', '阅读', '户外运动', '电子产品']);
});

test('every row of a long reading log reaches AT-SPI, those scrolled out of sight too', async () => {
  // Three years of records: the log shows its latest 30 entries, most of them below the list's
  // scrolled edge, where the engine skips drawing them.
  const home = mkdtempSync(path.join(os.tmpdir(), 'qingribu-a11y-'));
  const dirs = { XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache') };
  try {
    await seedProfile({ binary: appBinary(), dataHome: dirs.XDG_DATA_HOME, cacheHome: dirs.XDG_CACHE_HOME, entries: storageEntries(largeRecords()) });
    const app = await startWithReader(dirs);
    const { stdout } = await probe('log');
    await stopApp(app);
    assert.equal(JSON.parse(stdout).logDeleteButtons, 30, stdout);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
