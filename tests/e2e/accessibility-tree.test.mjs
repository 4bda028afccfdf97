// The real window speaks: the page's accessibility tree reaches the desktop's AT-SPI bus, where a
// screen reader finds the navigation as a tab list of five named tabs and the check-in's boxes
// named by their tasks. Read with Debian's AT-SPI bindings, as a screen reader reads it.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { appBinary } from './helpers/app.mjs';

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

test('the tab list, its five tabs and the named check boxes reach AT-SPI', async () => {
  // The session has no desktop shell to start the accessibility bus: start it here.
  start(BUS_LAUNCHER, ['--launch-immediately']);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  start(appBinary(), [], { ...process.env, GTK_A11Y: 'atspi', NO_AT_BRIDGE: '0' });
  const { stdout } = await promisify(execFile)('/usr/bin/python3', [PROBE, 'qingribu', '60'], { timeout: 90_000 });
  const tree = JSON.parse(stdout);
  assert.equal(tree.tabLists, 1, stdout);
  assert.deepEqual(tree.tabs, ['今日', '打卡', '番茄钟', '阅读', '设置']);
  // The preset tasks of a first start: each box is named by its task.
  assert.deepEqual(tree.checkBoxes, ['暑假作业', '口算', '练字', '阅读', '户外运动', '电子产品']);
});
