// The web edition in WebKitGTK, the engine family of Safari on iPads and iPhones, served under a
// sub-path as in tests/web: automatic backups that work there (a backup brings a tick back after
// restoring defaults, also once the window is reopened), the storage note where the browser cannot
// be asked to keep the records, the app offline from its worker's cache, and a reminder raised as a
// notification of the desktop.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { STORAGE_HINT_KEY } from '../../page/records/keys.js';
import { acceptNextDialog, notifications } from './helpers/session.mjs';
import { buildEdition, startWebWindows, untilWorkerControls, waitFor } from './helpers/web-window.mjs';

const PROFILE = { qingribu_profile_v1: JSON.stringify({ name: '小明' }) };
const TASKS = {
  ...PROFILE,
  qingribu_tasks_v1: JSON.stringify([
    { id: 't1', name: '阅读', target: '≥5页', emoji: '📖' },
    { id: 't2', name: '跳绳', target: '100个', emoji: '🏃' },
  ]),
};

let windows;
let built;
before(async () => {
  windows = startWebWindows();
  built = await buildEdition('webkit');
});
after(() => windows?.close());

const toasts = (window) => window.run(() => [...document.querySelectorAll('[role="status"]')].map((toast) => toast.textContent));
const whyColumn = (window) => window.run(() => [...document.querySelectorAll('#backupList .backup-why')].map((why) => why.textContent));
// Clicks the element once it is drawn.
const click = (window, selector) =>
  waitFor(() => window.run((s) => {
    const element = document.querySelector(s);
    element?.click();
    return Boolean(element);
  }, selector), { what: selector });
// Whether the task's box is ticked, once the check tab has drawn it.
const ticked = (window, task) =>
  waitFor(() => window.run((id) => {
    const box = document.querySelector(`#taskList input[data-task="${id}"]`);
    return box ? { checked: box.checked } : false;
  }, task), { what: `the box of ${task}` }).then(({ checked }) => checked);

const accept = (window) => acceptNextDialog(window.driver);

// A private window keeps IndexedDB in memory, where this engine stores no Blob at all.
for (const privateWindow of [false, true]) {
  test(`backups work${privateWindow ? ' in a private window' : ''}: the daily one at start, one before restoring defaults, and restoring it brings the tick back`, async () => {
    const server = await windows.serve(built.out);
    const window = await windows.open(server, { storage: TASKS, privateWindow });
    await click(window, '.nav-btn[data-tab="check"]');
    await click(window, '#taskList input[data-task="t1"]');
    await click(window, '.nav-btn[data-tab="settings"]');
    await waitFor(async () => (await whyColumn(window)).includes('每日备份'), { what: "the day's backup in the list" });
    assert.deepEqual((await toasts(window)).filter((text) => text.includes('备份')), [], 'no backup failed');

    // A click whose handler opens a dialog goes through WebDriver, which a dialog does not hold up.
    await window.driver.findElement(By.css('#restoreDefaults')).click();
    assert.match(await accept(window), /^恢复默认设置会把/);
    assert.match(await accept(window), /^已恢复默认设置/);
    const before = await waitFor(async () => {
      const whys = await whyColumn(window);
      return whys[0] === '恢复默认前' && whys;
    }, { what: 'the backup taken before restoring defaults' });
    assert.deepEqual(before, ['恢复默认前', '每日备份']);

    await window.driver.findElement(By.css('#backupList li:first-child .backup-restore')).click();
    assert.match(await accept(window), /^用 .* 的备份（恢复默认前）替换现在的设置与记录吗？/);
    assert.equal(await accept(window), '已从备份恢复，设置与记录已更新 ✅');
    await click(window, '.nav-btn[data-tab="check"]');
    assert.equal(await ticked(window, 't1'), true);

    if (!privateWindow) {
      await window.reopen();
      await click(window, '.nav-btn[data-tab="check"]');
      assert.equal(await ticked(window, 't1'), true, 'after the window was reopened');
      await click(window, '.nav-btn[data-tab="settings"]');
      await waitFor(async () => (await whyColumn(window)).length === 3, { what: 'the three backups after reopening' });
      assert.deepEqual(await whyColumn(window), ['恢复备份前', '恢复默认前', '每日备份'], 'no second daily backup');
    }
    await window.close();
  });
}

test('a browser that cannot be asked to keep the records shows the storage note once', async () => {
  const server = await windows.serve(built.out);
  const window = await windows.open(server, { storage: TASKS });
  assert.equal(await window.run(() => typeof navigator.storage?.persist), 'undefined', 'this engine has no persist');
  const hintShown = () => window.run(() => document.getElementById('storageHint') !== null);
  await click(window, '.nav-btn[data-tab="check"]');
  assert.equal(await hintShown(), false, 'nothing written yet');
  await click(window, '#taskList input[data-task="t1"]');
  await waitFor(hintShown, { what: 'the storage note after the first write' });
  // Seen once it has been on screen.
  await click(window, '.nav-btn[data-tab="settings"]');
  await window.run(() => document.getElementById('storageHint').scrollIntoView({ block: 'center' }));
  await waitFor(() => window.run((key) => localStorage.getItem(key) === 'true', STORAGE_HINT_KEY), { what: 'the note counted as seen' });
  await window.reload();
  await click(window, '.nav-btn[data-tab="check"]');
  await click(window, '#taskList input[data-task="t2"]');
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await hintShown(), false, 'not shown again');
  await window.close();
});

test('after the first visit the app starts from its cache with the server gone, and stores a tick', async () => {
  const server = await windows.serve(built.out);
  const window = await windows.open(server, {
    storage: { ...TASKS, qingribu_schedule_v1: JSON.stringify([{ time: '08:00-09:00', content: '离线晨读', emoji: '📖', type: '学习' }]) },
  });
  const caches = await untilWorkerControls(window);
  assert.equal(caches.length, 1);
  await server.close();
  await window.reload();
  assert.match(await window.run(() => document.getElementById('todaySchedule').textContent), /离线晨读/);
  assert.equal(await window.run(() => document.querySelector('.header-logo').complete && document.querySelector('.header-logo').naturalWidth > 0), true);
  await click(window, '.nav-btn[data-tab="check"]');
  await click(window, '#taskList input[data-task="t2"]');
  await window.reload();
  await click(window, '.nav-btn[data-tab="check"]');
  assert.equal(await ticked(window, 't2'), true);
  await window.close();
});

test('a reminder due in a few seconds becomes one notification of the desktop', async () => {
  const server = await windows.serve(built.out);
  const at = new Date();
  at.setHours(8, 59, 45, 0);
  const window = await windows.open(server, {
    storage: {
      ...PROFILE,
      qingribu_alarms_v1: JSON.stringify([
        { time: '09:00', content: '喝水休息', enabled: true, repeat: 'daily' },
        { time: '09:00', content: '关掉的提醒', enabled: false, repeat: 'daily' },
      ]),
    },
    clockAt: at.getTime(),
    notifications: true,
  });
  const ours = async () => (await notifications()).filter((call) => call.title?.includes('喝水休息') || call.title?.includes('关掉的提醒'));
  const shown = await waitFor(async () => {
    const calls = await ours();
    return calls.length > 0 && calls;
  }, { timeoutMs: 30000, what: 'the reminder as a desktop notification' });
  assert.deepEqual(shown.map(({ title, body }) => ({ title, body })), [{ title: '⏰ 喝水休息', body: '提醒时间 09:00' }]);
  await window.close();
});
