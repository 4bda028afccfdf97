// The web edition's automatic backups, in Chromium's IndexedDB under a sub-path: a backup before
// restoring defaults brings a tick back (after a reload too), the daily backup once a day,
// rotation and foreign records in the real database, and a store that cannot open or is full
// failing through the same questions and toasts as on the desktop.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { buildEdition, pollPage, startWebSession } from './helpers/web-session.mjs';
import { STORAGE_HINT_KEY } from '../../page/records/keys.js';

const SHOTS = '/tmp/shots-24';
const TASKS = {
  qingribu_profile_v1: JSON.stringify({ name: '小明' }),
  qingribu_tasks_v1: JSON.stringify([
    { id: 't1', name: '阅读', target: '≥5页', emoji: '📖' },
    { id: 't2', name: '跳绳', target: '100个', emoji: '🏃' },
  ]),
};
const RESTORE_QUESTION = '恢复默认设置会把作息表、每日任务、闹钟、里程碑、档案重置为出厂值。\n打卡记录与连续打卡天数将清空，阅读记录保留。确定继续吗？';
// The store's database, as the page opens it: one object store, the backup's id as the key.
const DATABASE = 'qingribu-backups';
const STORE = 'backups';
// The stored records, without the storage note's "seen" mark: a click that scrolls the note into
// sight stores that mark, and it is no record.
const storedRecords = (page) =>
  page.evaluate((hintKey) => JSON.stringify(Object.entries(localStorage).filter(([key]) => key !== hintKey)), STORAGE_HINT_KEY);

let session;
let server;
before(async () => {
  session = await startWebSession();
  server = await session.serve((await buildEdition('backups')).out);
});
after(() => session?.close());

// Answers every dialog: the next of `answers` for a confirm (yes when none is left); records
// the texts.
function answerDialogs(page, answers = []) {
  const seen = [];
  page.on('dialog', (dialog) => {
    seen.push(dialog.message());
    void (dialog.type() === 'confirm' && answers.length && !answers.shift() ? dialog.dismiss() : dialog.accept());
  });
  return seen;
}

// The rows of the list as the user reads them: when | why | size | button.
const listRows = (page) =>
  page.$$eval('#backupList li', (items) =>
    items.map((li) => [...li.children].map((child) => (child.tagName === 'BUTTON' ? `[${child.textContent}]` : child.textContent)).join('|') || li.textContent),
  );
const whyColumn = async (page) => (await listRows(page)).map((row) => row.split('|')[1] ?? row);

async function openSettings(page) {
  await page.click('.nav-btn[data-tab="settings"]');
  await page.locator('#backupBox').scrollIntoViewIfNeeded();
}

test('tick a task, restore defaults, restore the backup taken before it: the tick is back, after a reload too', async () => {
  const page = await session.open(server, { storage: TASKS });
  const dialogs = answerDialogs(page);
  await page.click('.nav-btn[data-tab="check"]');
  await page.click('#taskList input[data-task="t1"]');

  await openSettings(page);
  assert.equal(await page.isVisible('#backupBox'), true);
  assert.equal(await page.isHidden('#openBackupFolder'), true, 'no folder on the web');
  // The day's backup was taken at the start.
  await pollPage(page, () => document.querySelectorAll('#backupList .backup-restore').length, (n) => n === 1);
  assert.deepEqual(await whyColumn(page), ['每日备份']);

  await page.click('#restoreDefaults');
  await pollPage(page, () => document.querySelectorAll('#backupList .backup-restore').length, (n) => n === 2);
  assert.deepEqual(dialogs, [RESTORE_QUESTION, '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）']);
  assert.deepEqual(await whyColumn(page), ['恢复默认前', '每日备份']);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('qingribu_profile_v1'))), null, 'the defaults replaced the records');

  dialogs.length = 0;
  await page.click('#backupList li:first-child .backup-restore');
  await pollPage(page, () => document.querySelectorAll('#backupList .backup-restore').length, (n) => n === 3);
  assert.match(dialogs[0], /^用 \d{4}-\d\d-\d\d \d\d:\d\d 的备份（恢复默认前）替换现在的设置与记录吗？/);
  assert.equal(dialogs[1], '已从备份恢复，设置与记录已更新 ✅');
  assert.deepEqual(await whyColumn(page), ['恢复备份前', '恢复默认前', '每日备份']);

  for (const when of ['restored', 'after a reload']) {
    await page.click('.nav-btn[data-tab="check"]');
    assert.equal(await page.isChecked('#taskList input[data-task="t1"]'), true, when);
    assert.equal(await page.isChecked('#taskList input[data-task="t2"]'), false, when);
    if (when === 'restored') await page.reload();
  }
  await openSettings(page);
  await pollPage(page, () => document.querySelectorAll('#backupList .backup-restore').length, (n) => n === 3);
  assert.deepEqual(await whyColumn(page), ['恢复备份前', '恢复默认前', '每日备份'], 'a reload takes no second daily backup');
  assert.deepEqual(page.errors, []);

  for (const [width, height] of [[1024, 720], [360, 480]]) {
    await page.setViewportSize({ width, height });
    await page.locator('#backupList').evaluate((list) => list.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: `${SHOTS}/web-backups-${width}x${height}.png` });
  }
});

test('the daily backup: one a day, however often the page starts', async () => {
  const page = await session.open(server, {
    storage: TASKS,
    beforeLoad: (page) => page.clock.setFixedTime(new Date(2026, 7, 5, 8, 0)),
  });
  const restoreButtons = () => document.querySelectorAll('#backupList .backup-restore').length;
  for (const [day, hour, expected] of [[5, 9, 1], [5, 21, 1], [6, 7, 2], [6, 8, 2], [8, 12, 3]]) {
    await page.clock.setFixedTime(new Date(2026, 7, day, hour, 0));
    await page.reload();
    await openSettings(page);
    await pollPage(page, restoreButtons, (n) => n === expected);
    // The start's backup is taken after the first frame and the list read: no more comes later.
    await page.waitForTimeout(300);
    const rows = await listRows(page);
    assert.equal(rows.length, expected, `${day}th ${hour}:00: ${rows.join(' / ')}`);
    assert.ok(rows.every((row) => row.includes('|每日备份|')));
  }
  assert.match((await listRows(page))[0], /^2026-08-08 12:00\|每日备份\|\d+(\.\d)? (B|KB)\|\[恢复\]$/);
  assert.deepEqual(page.errors, []);
});

test('in the database: 21 backups before an operation keep 20, foreign and damaged records are listed and stay', async () => {
  const page = await session.open(server, { storage: TASKS });
  const dialogs = answerDialogs(page);
  await openSettings(page);
  await pollPage(page, () => document.querySelectorAll('#backupList .backup-restore').length, (n) => n === 1);
  // What an older run left: 20 backups before an operation, on 20 days before this one, and
  // records the store never wrote.
  await page.evaluate(
    ({ name, store }) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(store, 'readwrite');
          const records = tx.objectStore(store);
          const text = JSON.stringify({ _type: 'qingribu_settings_export', _v: 1, tasks: [] });
          for (let day = 1; day <= 20; day += 1) {
            const id = `202601${String(day).padStart(2, '0')}-080000-000Z_before-import`;
            records.put({ content: new Blob([text], { type: 'application/json' }) }, id);
          }
          records.put({ content: 'not a blob' }, '20260301-080000-000Z_daily');
          records.put({ hello: 'world' }, 'notes');
          records.put(new Blob(['x']), 42);
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    { name: DATABASE, store: STORE },
  );
  await page.reload();
  await openSettings(page);
  await pollPage(page, () => document.querySelectorAll('#backupList li').length, (n) => n === 24);
  const unreadable = (await listRows(page)).filter((row) => row.includes('|无法读取|'));
  assert.deepEqual(unreadable.map((row) => row.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d/, 'when')), [
    'when|无法读取|20260301-080000-000Z_daily|0 B',
    '—|无法读取|notes|0 B',
    '—|无法读取|42|0 B',
  ]);

  await page.click('#restoreDefaults');
  // The new one in, the oldest of its group out, in the same transaction: 20 left beside the
  // day's backup and the three foreign or damaged records, which are never rotated.
  await pollPage(page, () => [...document.querySelectorAll('#backupList .backup-why')].map((why) => why.textContent), (whys) => whys.length === 24 && whys[0] === '恢复默认前');
  const keys = await page.evaluate(
    ({ name, store }) =>
      new Promise((resolve) => {
        const open = indexedDB.open(name);
        open.onsuccess = () => {
          const request = open.result.transaction(store).objectStore(store).getAllKeys();
          request.onsuccess = () => resolve(request.result.map(String));
        };
      }),
    { name: DATABASE, store: STORE },
  );
  assert.equal(keys.length, 24);
  assert.equal(keys.includes('20260101-080000-000Z_before-import'), false, 'the oldest went');
  assert.equal(keys.includes('20260102-080000-000Z_before-import'), true);
  for (const kept of ['20260301-080000-000Z_daily', 'notes', '42']) assert.ok(keys.includes(kept), kept);

  // A backup still listed here but gone from the store (another tab rotated it out): its "恢复"
  // says so and changes nothing.
  await page.evaluate(
    ({ name, store }) =>
      new Promise((resolve) => {
        const open = indexedDB.open(name);
        open.onsuccess = () => {
          const tx = open.result.transaction(store, 'readwrite');
          tx.objectStore(store).delete('20260102-080000-000Z_before-import');
          tx.oncomplete = resolve;
        };
      }),
    { name: DATABASE, store: STORE },
  );
  const before = await storedRecords(page);
  dialogs.length = 0;
  await page.click('#backupList [data-backup-id="20260102-080000-000Z_before-import"]');
  await pollPage(page, () => 0, () => dialogs.length === 2);
  assert.equal(dialogs[1], '恢复备份失败：找不到这份备份');
  assert.equal(await storedRecords(page), before);

  // A backup an earlier version stored as a Blob still restores.
  dialogs.length = 0;
  await page.click('#backupList [data-backup-id="20260103-080000-000Z_before-import"]');
  await pollPage(page, () => 0, () => dialogs.length === 2);
  assert.equal(dialogs[1], '已从备份恢复，设置与记录已更新 ✅');
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('qingribu_tasks_v1'))), []);
  // What it wrote itself is text: the record holds the export and its size, no Blob.
  const newest = await page.evaluate(
    ({ name, store }) =>
      new Promise((resolve) => {
        const open = indexedDB.open(name);
        open.onsuccess = () => {
          const request = open.result.transaction(store).objectStore(store).getAll();
          request.onsuccess = () => resolve(request.result.filter((value) => typeof value?.text === 'string').map((value) => typeof value.size));
        };
      }),
    { name: DATABASE, store: STORE },
  );
  assert.ok(newest.length >= 2 && newest.every((kind) => kind === 'number'), JSON.stringify(newest));
  assert.deepEqual(page.errors, []);
});

// Fake at the edge: a browser whose IndexedDB will not open (as when its profile's database files
// are damaged), since this machine's Chromium always opens it.
function failingIndexedDB() {
  const factory = {
    open() {
      const request = { error: new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError') };
      setTimeout(() => request.onerror?.(new Event('error')), 0);
      return request;
    },
  };
  Object.defineProperty(window, 'indexedDB', { value: factory, configurable: true });
}

test("a store that will not open: the list says why, the day's toast, and restoring defaults asks first", async () => {
  const page = await session.open(server, { storage: TASKS, init: failingIndexedDB });
  const dialogs = answerDialogs(page, [true, false]);
  const why = '打不开备份存储（UnknownError: Internal error opening backing store for indexedDB.open.）';
  await page.waitForSelector(`text=今天的自动备份没有成功：${why}。下次启动时再试。`);
  await openSettings(page);
  assert.equal(await page.isHidden('#openBackupFolder'), true);
  assert.deepEqual(await listRows(page), [`备份列表读不出来：${why}`]);

  const before = await storedRecords(page);
  await page.click('#restoreDefaults');
  await pollPage(page, () => 0, () => dialogs.length === 2);
  assert.deepEqual(dialogs, [RESTORE_QUESTION, `备份失败：${why}，仍要继续吗？`]);
  await page.waitForTimeout(200);
  assert.equal(await storedRecords(page), before, 'without a yes nothing changed');
  assert.deepEqual(page.errors, []);
});

test("a backup that does not fit the origin's quota fails: the day's toast, restoring defaults asks, a yes goes on", async () => {
  // The browser's own quota for the origin, made too small for any backup before the page first
  // opens its store (Chromium reads the quota once per open store). The records' local storage is
  // apart from it.
  const page = await session.open(server, {
    storage: TASKS,
    beforeLoad: async (page) => {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(server.url).origin, quotaSize: 1024 });
    },
  });
  const dialogs = answerDialogs(page, [true, true]);
  const why = '浏览器给本页的存储空间不够了（QuotaExceededError）';
  await page.waitForSelector(`text=今天的自动备份没有成功：${why}。下次启动时再试。`);
  await openSettings(page);
  await page.click('#restoreDefaults');
  await pollPage(page, () => 0, () => dialogs.length === 3);
  assert.deepEqual(dialogs.slice(1), [`备份失败：${why}，仍要继续吗？`, '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）']);
  assert.deepEqual(await listRows(page), ['还没有自动备份'], 'the failed backups left nothing behind');
  assert.deepEqual(page.errors, []);
});
