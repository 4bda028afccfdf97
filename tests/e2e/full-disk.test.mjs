// The real window with the records' folder on a small tmpfs that fills up. The web view keeps
// local storage in memory and writes it to disk later, so the page alone would go on saying
// "saved"; the host watches the disk, and the page says at once that changes are not kept:
// a tick is reported unsaved, "保存设置" never reads "✅ 已保存", an import after the backup
// question fails. After a restart exactly what was said saved is there; with room again, saving
// works again. Skipped where no tmpfs can be mounted.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, writeSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { saveScreenshot } from './helpers/screenshot.mjs';
import { acceptNextDialog, waitFor } from './helpers/session.mjs';

const DISK_SIZE = '48m';
const UNSAVED = '存储空间已满，刚才的修改没有保存。请先导出数据备份，再删掉一些旧记录。';
const TASKS = [
  { id: 't1', name: '阅读', target: '≥5页', emoji: '📖' },
  { id: 't2', name: '跳绳', target: '100个', emoji: '🏃' },
  { id: 't3', name: '练字', target: '1页', emoji: '✍️' },
];

// A tmpfs of its own, or null where this machine allows none.
function mountSmallDisk() {
  const at = mkdtempSync(path.join(tmpdir(), 'qingribu-disk-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${DISK_SIZE}`, 'qingribu-test-disk', at], { stdio: 'ignore' });
    return at;
  } catch {
    rmSync(at, { recursive: true, force: true });
    return null;
  }
}

// Writes into `file` until the disk takes nothing more.
function fill(file) {
  const fd = openSync(file, 'w');
  try {
    for (const size of [1 << 20, 1 << 12, 1]) {
      const chunk = Buffer.alloc(size, 1);
      try {
        for (;;) writeSync(fd, chunk);
      } catch (error) {
        if (error.code !== 'ENOSPC') throw error;
      }
    }
  } finally {
    closeSync(fd);
  }
}

const disk = mountSmallDisk();

describe('a full disk under the records', { skip: disk ? false : 'no tmpfs can be mounted here' }, () => {
  let app;
  const outside = mkdtempSync(path.join(tmpdir(), 'qingribu-import-'));
  const filler = disk && path.join(disk, 'filler');
  before(async () => {
    const data = path.join(disk, 'data');
    mkdirSync(data);
    app = await launchApp({ profile: { name: '小明' }, driver: { env: { ...process.env, XDG_DATA_HOME: data } } });
    await evaluate(app.driver, (tasks) => localStorage.setItem('qingribu_tasks_v1', tasks), JSON.stringify(TASKS));
    await app.driver.navigate().refresh();
    await waitFor(() => evaluate(app.driver, () => document.readyState === 'complete' && Boolean(document.querySelector('#themeBtns .theme-btn'))), {
      what: 'the page with its tasks',
    });
  });
  after(async () => {
    await app?.close();
    if (disk) execFileSync('umount', ['-l', disk]);
    rmSync(disk, { recursive: true, force: true });
    rmSync(outside, { recursive: true, force: true });
  });

  const driver = () => app.driver;
  const run = (fn, ...args) => evaluate(driver(), fn, ...args);
  const tick = (id) => run((task) => document.querySelector(`#taskList input[data-task="${task}"]`).click(), id);
  const ticks = () => run(() => Object.values(JSON.parse(localStorage.getItem('qingribu_taskcheck_v1') || '{}'))[0] ?? {});
  const openTab = (tab) => run((name) => document.querySelector(`.nav-btn[data-tab="${name}"]`).click(), tab);
  const notice = () => run(() => document.getElementById('diskFullNotice')?.textContent ?? null);
  const toasts = () => run(() => [...document.querySelectorAll('[role="status"]')].map((toast) => toast.textContent));
  const nextDialog = () => acceptNextDialog(driver());

  test('a tick before the disk fills is stored and said nothing against', async () => {
    await openTab('check');
    await tick('t1');
    assert.deepEqual(await ticks(), { t1: true });
    assert.equal(await notice(), null);
    // The web view's own write to disk comes a moment later.
    await new Promise((resolve) => setTimeout(resolve, 1500));
  });

  test('once the disk is full the window says so at once, and nothing reads as saved', async () => {
    fill(filler);
    const said = await waitFor(notice, { timeoutMs: 10000, what: 'the full-disk notice' });
    assert.match(said, /磁盘已满/);
    // Over the page, all of it readable, at both window sizes.
    for (const [width, height] of [[1024, 720], [360, 480]]) {
      await driver().manage().window().setRect({ width, height });
      await saveScreenshot(driver(), `disk-full-${width}x${height}.png`);
      const box = await run(() => {
        const rect = document.getElementById('diskFullNotice').getBoundingClientRect();
        return { right: rect.right, bottom: rect.bottom, width: window.innerWidth, height: window.innerHeight };
      });
      assert.ok(box.right <= box.width && box.bottom < box.height / 2, JSON.stringify(box));
    }
    await driver().manage().window().setRect({ width: 1024, height: 720 });

    await tick('t2');
    await waitFor(async () => (await toasts()).includes(UNSAVED), { what: 'the unsaved toast after a tick' });

    await openTab('settings');
    await run(() => {
      const field = document.querySelector('[data-tfield="name"]');
      field.value = '阅读半小时';
      field.dispatchEvent(new Event('change', { bubbles: true }));
      document.getElementById('saveSettings').click();
    });
    const label = await run(() => document.getElementById('saveSettings').textContent);
    assert.notEqual(label, '✅ 已保存');
    assert.equal(label, '⚠️ 未能保存');

    const file = path.join(outside, '导入.json');
    writeFileSync(file, JSON.stringify({ _type: 'qingribu_settings_export', _v: 1, tasks: [{ id: 'x', name: '导入的任务', target: '', emoji: '✅' }] }));
    await driver().findElement(By.id('importFile')).sendKeys(file);
    // The refused save left its edit in the draft: the import asks before replacing it.
    assert.match(await nextDialog(), /^设置页还有未保存的修改/);
    assert.match(await nextDialog(), /^备份失败：磁盘空间不足.*，仍要继续吗？$/);
    const outcome = await nextDialog();
    assert.doesNotMatch(outcome, /导入成功/);
    assert.equal(outcome, '导入失败：存放记录的磁盘已满，更改无法保存');
  });

  test('after a restart on the full disk: what was said saved is there, the notice shows at start', async () => {
    await app.restart();
    await waitFor(notice, { timeoutMs: 10000, what: 'the full-disk notice at start' });
    assert.deepEqual(await ticks(), { t1: true });
    const tasks = await run(() => JSON.parse(localStorage.getItem('qingribu_tasks_v1')).map((task) => task.name));
    assert.deepEqual(tasks, TASKS.map((task) => task.name));
  });

  test('with room again the notice goes and a change is stored, also across a restart', async () => {
    rmSync(filler);
    await waitFor(async () => (await notice()) === null, { timeoutMs: 10000, what: 'the notice to go' });
    await openTab('check');
    await tick('t3');
    assert.deepEqual(await ticks(), { t1: true, t3: true });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal((await toasts()).includes(UNSAVED), false);
    await app.restart();
    assert.deepEqual(await ticks(), { t1: true, t3: true });
  });
});
