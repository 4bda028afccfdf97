// What the web edition does differently from the desktop window, in Chromium under a sub-path: its
// version line, reminders raised as browser notifications, and keeping the records' storage.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { buildEdition, pollPage, screenshotPath, startWebSession, untilWorkerControls } from './helpers/web-session.mjs';

const NAMED = { qingribu_profile_v1: JSON.stringify({ name: '小明' }) };
const TASKS = {
  ...NAMED,
  qingribu_tasks_v1: JSON.stringify([
    { id: 't1', name: '阅读', target: '≥5页', emoji: '📖' },
    { id: 't2', name: '跳绳', target: '100个', emoji: '🏃' },
  ]),
};
const HINT = '这个浏览器没有答应一直保留本页的数据，空间紧张时记录可能被清除。请时常点上面的“⬇️ 导出”保存一份备份，记录就不会丢。';

// Counts the page's requests to keep its storage; the browser's own answer still decides.
function countPersistRequests() {
  const original = StorageManager.prototype.persist;
  window.__persistRequests = 0;
  StorageManager.prototype.persist = function persist() {
    window.__persistRequests += 1;
    return original.call(this);
  };
}

let session;
let server;
before(async () => {
  session = await startWebSession();
  server = await session.serve((await buildEdition('services')).out);
});
after(() => session?.close());

test('the version line reads "1.0.0 / web" and there is no update button', async () => {
  const page = await session.open(server, { storage: NAMED });
  await page.click('.nav-btn[data-tab="settings"]');
  assert.equal(await page.textContent('#updateVersion'), '1.0.0 / web');
  assert.equal(await page.isHidden('#checkUpdateBtn'), true);
  assert.deepEqual(page.errors, []);
});

test('a reminder due in the next minute raises one browser notification with its title and body', async () => {
  const storage = {
    ...NAMED,
    qingribu_alarms_v1: JSON.stringify([
      { time: '09:00', content: '喝水休息', enabled: true, repeat: 'daily' },
      { time: '09:01', content: '关掉的提醒', enabled: false, repeat: 'daily' },
    ]),
  };
  const page = await session.open(server, { storage, permissions: ['notifications'] });
  await untilWorkerControls(page);
  await page.clock.install({ time: new Date(2026, 7, 3, 8, 59, 40) });
  await page.reload();
  await page.waitForSelector('#todayAlarms');
  // Raised by the offline worker, so the browser lists them on its registration.
  const shown = async () => {
    const registration = await navigator.serviceWorker.ready;
    return (await registration.getNotifications()).map(({ title, body }) => ({ title, body }));
  };
  assert.deepEqual(await page.evaluate(shown), []);
  await page.clock.runFor(25_000);
  await pollPage(page, shown, (list) => list.length > 0);
  // The rest of the minute and the next one raise nothing more.
  await page.clock.runFor(90_000);
  assert.deepEqual(await page.evaluate(shown), [{ title: '⏰ 喝水休息', body: '提醒时间 09:00' }]);
  assert.deepEqual(page.errors, []);
});

test('the first write of records asks to keep the storage; a refusal shows the backup hint once', async () => {
  const page = await session.open(server, { storage: TASKS, init: countPersistRequests });
  const requests = () => page.evaluate(() => window.__persistRequests);
  await page.click('.nav-btn[data-tab="check"]');
  assert.equal(await requests(), 0, 'nothing written, nothing asked');

  await page.click('#taskList input[data-task="t1"]');
  // A fresh profile gets no promise from Chromium: the hint goes into the data card.
  await page.waitForSelector('#storageHint', { state: 'attached' });
  await page.click('#taskList input[data-task="t2"]');
  assert.equal(await requests(), 1, 'asked once in a page life');
  assert.equal(await page.locator('#storageHint').count(), 1);
  assert.equal(await page.evaluate(() => localStorage.getItem('qingribu_storage_hint_v1')), null, 'not seen yet');

  await page.click('.nav-btn[data-tab="settings"]');
  const hint = page.locator('.card:has(#exportSettings) #storageHint');
  assert.equal(await hint.textContent(), HINT);
  await hint.scrollIntoViewIfNeeded();
  await page.waitForFunction(() => localStorage.getItem('qingribu_storage_hint_v1') === 'true');
  await page.screenshot({ path: screenshotPath('web-storage-hint') });

  // The next start asks again at its first write, but the hint has been seen.
  await page.reload();
  await page.click('.nav-btn[data-tab="check"]');
  await page.click('#taskList input[data-task="t1"]');
  await page.waitForFunction(() => window.__persistRequests === 1);
  await page.evaluate(() => navigator.storage.persisted()); // lets the answer reach the page
  assert.equal(await page.locator('#storageHint').count(), 0);
  assert.deepEqual(page.errors, []);
});

test('when the browser keeps the storage, no hint is shown', async () => {
  const page = await session.open(server, { storage: TASKS });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Browser.grantPermissions', { permissions: ['durableStorage'], origin: new URL(server.url).origin });
  await page.click('.nav-btn[data-tab="check"]');
  await page.click('#taskList input[data-task="t1"]');
  await page.click('.nav-btn[data-tab="settings"]');
  assert.equal(await page.evaluate(() => navigator.storage.persisted()), true);
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#storageHint').count(), 0);
  assert.deepEqual(page.errors, []);
});
