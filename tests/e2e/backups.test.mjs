// Automatic backups in the real window: the day's backup at start, a tick lost to "恢复默认" and
// brought back from the backup taken just before (and still there after a restart), the folder
// handed to the file manager, the list at both window sizes for a person to look at, and a
// SIGKILL between a large backup's flush and its rename.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, rmSync, watch, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { evaluate, launchApp, replaceStorage, storageItems } from './helpers/app.mjs';
import { openCheckTab, storedTick, toggleFirstTask } from './helpers/check-tab.mjs';
import { SCREENSHOTS, saveScreenshot } from './helpers/screenshot.mjs';
import { acceptNextDialog, openedLinks, waitFor } from './helpers/session.mjs';

const FOLDER = path.join(process.env.XDG_DATA_HOME ?? '', 'com.qingribu.app', 'backups');
// Where a person looks at the list's screenshots, when set.
const SHOTS = process.env.QINGRIBU_SHOTS_DIR;

const visibleFiles = () => readdirSync(FOLDER).filter((name) => !name.startsWith('.')).sort();

describe('automatic backups in the window', () => {
  let app;
  let storageBefore;
  before(async () => {
    app = await launchApp();
    // The session's profile folder is shared by every test file: leave its storage as found.
    storageBefore = await storageItems(app.driver);
    // A named profile, so that no welcome guide covers the window.
    await evaluate(app.driver, () => localStorage.setItem('qingribu_profile_v1', JSON.stringify({ name: '小明', stage: '三年级' })));
    await app.driver.navigate().refresh();
    await waitFor(async () => (await evaluate(app.driver, () => document.getElementById('subTitle')?.textContent ?? '')).includes('小明'), {
      what: 'the page to start again with the profile',
    });
  });
  after(async () => {
    if (app && storageBefore) await replaceStorage(app.driver, Object.entries(storageBefore));
    await app?.close();
  });

  const driver = () => app.driver;
  const invoke = (cmd, args) => evaluate(driver(), (c, a) => window.qingribuBridge.invoke(c, a), cmd, args);
  const rows = () =>
    evaluate(driver(), () =>
      [...document.querySelectorAll('#backupList .backup-row')].map((li) => ({
        why: li.querySelector('.backup-why').textContent,
        id: li.querySelector('.backup-restore')?.getAttribute('data-backup-id') ?? null,
      })),
    );
  const openSettings = () => evaluate(driver(), () => document.querySelector('.nav-btn[data-tab="settings"]').click());

  // A click whose handler opens a dialog: WebDriver's own click, which a dialog does not hold up.
  const clickLater = (selector) => driver().findElement(By.css(selector)).click();

  const accept = () => acceptNextDialog(driver());

  test("the day's backup is taken at start and listed", async () => {
    await openSettings();
    await waitFor(async () => (await rows()).some((row) => row.why === '每日备份'), { what: 'the daily backup in the list' });
    assert.equal(await evaluate(driver(), () => document.getElementById('backupBox').hidden), false);
    assert.ok(visibleFiles().some((name) => name.endsWith('_daily.json')));
  });

  test('a tick lost to restore defaults comes back from the backup taken before it, also after a restart', async () => {
    await openCheckTab(driver());
    let tick = await toggleFirstTask(driver());
    if (!tick.checked) tick = await toggleFirstTask(driver());
    assert.equal(await storedTick(driver(), tick), true);

    await openSettings();
    await clickLater('#restoreDefaults');
    assert.match(await accept(), /^恢复默认设置会把/);
    assert.match(await accept(), /^已恢复默认设置/);
    assert.equal(await storedTick(driver(), tick), undefined);

    const backup = await waitFor(async () => (await rows()).find((row) => row.why === '恢复默认前'), {
      what: 'the backup taken before restoring defaults',
    });
    assert.ok(backup.id);
    await clickLater(`[data-backup-id="${backup.id}"]`);
    assert.match(await accept(), /^用 .* 的备份（恢复默认前）替换现在的设置与记录吗？/);
    assert.equal(await accept(), '已从备份恢复，设置与记录已更新 ✅');
    assert.equal(await storedTick(driver(), tick), true);
    // The records it replaced were backed up too.
    assert.ok((await rows()).some((row) => row.why === '恢复备份前'));

    await app.restart();
    assert.equal(await storedTick(driver(), tick), true);
    assert.equal(await evaluate(driver(), () => JSON.parse(localStorage.getItem('qingribu_profile_v1'))?.name), '小明');
  });

  // Such a file once restored "successfully" and stored the profile as null.
  test('a backup whose members are of the wrong kind is refused whole, naming them', async () => {
    const id = '20261202-080000-000Z_daily';
    writeFileSync(
      path.join(FOLDER, `${id}.json`),
      '{"_type":"qingribu_settings_export","_v":1,"tasks":{"a":1},"schedule":"oops","reading":[{"date":5}],"profile":"x"}',
    );
    const before = await storageItems(driver());
    await evaluate(driver(), () => document.querySelector('.nav-btn[data-tab="today"]').click());
    await openSettings();
    await waitFor(async () => (await rows()).some((row) => row.id === id), { what: 'the placed backup in the list' });
    const takenBefore = () => readdirSync(FOLDER).filter((name) => name.endsWith('_before-restore-backup.json')).length;
    const taken = takenBefore();
    // Older than the backups taken today, it may be listed below the fold of the list's box.
    await evaluate(driver(), (selector) => document.querySelector(selector).scrollIntoView({ block: 'center' }), `[data-backup-id="${id}"]`);
    await clickLater(`[data-backup-id="${id}"]`);
    assert.match(await accept(), /^用 .* 的备份（每日备份）替换现在的设置与记录吗？/);
    assert.equal(
      await accept(),
      '恢复备份失败：文件里的「作息表」（schedule）不是列表；「每日任务」（tasks）不是列表；「档案」（profile）不是档案记录；「阅读记录」（reading）里没有一条可用的记录',
    );
    assert.deepEqual(await storageItems(driver()), before);
    assert.equal(takenBefore(), taken, 'nothing backed up for a file that is refused');
  });

  test('the folder button hands the backups folder to the file manager', async () => {
    await openSettings();
    const outcome = await evaluate(driver(), () => window.qingribuBridge.invoke('plugin:backups|open_folder', {}).then(() => 'opened', (e) => String(e)));
    assert.equal(outcome, 'opened');
    await evaluate(driver(), () => document.getElementById('openBackupFolder').click());
    // The desktop hands a folder to its handler as a path.
    const expected = FOLDER;
    await waitFor(async () => (await openedLinks()).includes(expected), {
      what: `${expected} among the opened links ${JSON.stringify(await openedLinks())}`,
    });
  });

  test('a named pipe under a backup\'s name is refused at once and the window goes on answering', { timeout: 60000 }, async () => {
    const id = '20261130-080000-000Z_daily';
    const pipe = path.join(FOLDER, `${id}.json`);
    execFileSync('mkfifo', [pipe]);
    try {
      // Nobody ever writes into the pipe: a read that opened it plainly would wait for good, and
      // the window with it.
      const outcome = await evaluate(
        driver(),
        (backupId) =>
          Promise.race([
            window.qingribuBridge.invoke('plugin:backups|read', { id: backupId }).then(() => 'read', (e) => String(e?.message ?? e)),
            new Promise((resolve) => setTimeout(() => resolve('no answer'), 5000)),
          ]),
        id,
      );
      assert.match(outcome, /这不是一份备份文件/);
      await openSettings();
      await evaluate(driver(), () => document.querySelector('.nav-btn[data-tab="today"]').click());
      await openSettings();
      await waitFor(async () => (await rows()).length > 0 && !(await rows()).some((row) => row.id === id), { what: 'the list without the pipe as a backup' });
      // The window itself still answers: a click redraws, a command replies.
      await evaluate(driver(), () => document.querySelector('.nav-btn[data-tab="check"]').click());
      assert.equal(await evaluate(driver(), () => document.getElementById('tab-check').classList.contains('active')), true);
      assert.match(await invoke('plugin:app|version', {}), /^\d+\.\d+\.\d+$/);
    } finally {
      rmSync(pipe, { force: true });
    }
  });

  test('the list at 1024×720 and 360×480, with a file that is not a backup among them', async () => {
    writeFileSync(path.join(FOLDER, '20261201-080000-000Z_daily.json'), '{"_type": "qingribu_settings_export", "tasks": [');
    writeFileSync(path.join(FOLDER, '我的笔记.txt'), '不是备份');
    await openSettings();
    await evaluate(driver(), () => document.querySelector('.nav-btn[data-tab="today"]').click());
    await openSettings();
    await waitFor(async () => (await rows()).some((row) => row.why === '无法读取'), { what: 'the unreadable entries' });
    for (const [width, height] of [[1024, 720], [360, 480]]) {
      await driver().manage().window().setRect({ width, height });
      // The list's top just below the header, which stays on screen.
      await evaluate(driver(), () => {
        const below = document.getElementById('app-header').getBoundingClientRect().bottom;
        window.scrollBy(0, document.getElementById('backupBox').getBoundingClientRect().top - below - 8);
      });
      const name = `backups-${width}x${height}.png`;
      await saveScreenshot(driver(), name);
      if (SHOTS) {
        mkdirSync(SHOTS, { recursive: true });
        copyFileSync(path.join(SCREENSHOTS, name), path.join(SHOTS, name));
      }
      // Nothing of the list sticks out of the card sideways.
      const overflow = await evaluate(driver(), () => {
        const box = document.getElementById('backupBox').getBoundingClientRect();
        return [...document.querySelectorAll('#backupList *')].some((el) => el.getBoundingClientRect().right > box.right + 1);
      });
      assert.equal(overflow, false, `${width}×${height}`);
    }
    await driver().manage().window().setRect({ width: 1024, height: 720 });
  });
});

describe('a SIGKILL in the middle of a large backup', () => {
  let app;
  before(async () => {
    // This copy of the app holds each backup a while between its flush and its rename (a test
    // build's switch); the copy started after the kill does not.
    process.env.QINGRIBU_TEST_BACKUP_PAUSE_MS = '5000';
    try {
      app = await launchApp();
    } finally {
      delete process.env.QINGRIBU_TEST_BACKUP_PAUSE_MS;
    }
  });
  after(async () => {
    await app?.close();
  });

  test('leaves no partial file in the list', async () => {
    // About 30 MB (the host takes up to 64).
    const size = await evaluate(app.driver, () => {
      const reading = Array.from({ length: 180000 }, (_, i) => ({ bookId: `book${i % 20}`, date: '2026-08-05', amount: i, note: '读书笔记'.repeat(8) }));
      window.__largeBackup = JSON.stringify({ _type: 'qingribu_settings_export', _v: 1, reading }, null, 2);
      return new TextEncoder().encode(window.__largeBackup).length;
    });
    assert.ok(size > 20e6 && size < 60e6, String(size));
    // The day's backup at start is done (or was taken earlier today) before the large one begins.
    await waitFor(async () => (await visibleFiles()).some((name) => name.endsWith('_daily.json')), { what: "the day's backup" });
    const before = visibleFiles();
    const temporary = await app.signalAndRestart('SIGKILL', async (d) => {
      const watcher = watch(FOLDER);
      const created = new Promise((resolve, reject) => {
        watcher.on('change', (_, name) => /^\.tmp-.*_before-import$/.test(String(name)) && resolve(String(name)));
        setTimeout(() => reject(new Error('no temporary file of the large backup within 60 s')), 60000);
      });
      try {
        // Not awaited: the host answers WebDriver only after the write, which the kill ends.
        d.executeScript("window.qingribuBridge.invoke('plugin:backups|write', { reason: 'before-import', content: window.__largeBackup }); window.__largeBackup = null;").catch(() => undefined);
        return await created;
      } finally {
        watcher.close();
      }
    });
    // Killed while only the temporary file existed: it is still there, whole or not, and hidden.
    assert.ok(readdirSync(FOLDER).includes(temporary), `${temporary} in ${readdirSync(FOLDER).join(", ")}`);
    assert.deepEqual(visibleFiles(), before);
    // The list holds what was there before, nothing of the killed backup.
    const listed = await evaluate(app.driver, () => window.qingribuBridge.invoke('plugin:backups|list', {}));
    assert.deepEqual(listed.map((entry) => entry.name).sort(), before);
    assert.ok(listed.every((entry) => !entry.name.includes('before-import') || entry.readable));
  });
});
