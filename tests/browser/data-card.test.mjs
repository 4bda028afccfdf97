// The settings page's data and update cards in Chromium: an exported file imported again brings
// every member back (after a restore defaults in between), and the update check reaches the
// project's own update service on loopback through the engine's cross-origin rules.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';
import { ROOT } from './helpers/dist-build.mjs';
import { createUpdateService } from '../../tools/update-service/server.mjs';

const WEDNESDAY = new Date(2026, 7, 5, 9, 0, 0);
const RECORDS = {
  schedule: [
    { time: '08:00-09:00', content: '晨读 <古诗>', emoji: '📖', type: '学习' },
    { time: '10:00-11:00', content: '游泳', emoji: '🏊', type: '运动', day: '节假日' },
  ],
  tasks: [{ id: 't1', name: '阅读 "30 分钟"', target: '≥30分钟', emoji: '📖' }],
  alarms: [{ time: '08:00', content: '晨读', enabled: false, repeat: 'weekday' }],
  taskCheck: { '2026-08-04': { t1: true }, '2026-08-05': { t1: false } },
  reading: [{ bookId: 'b1', date: '2026-08-04', amount: 20 }],
  milestoneDone: { '2026-08-20||读完一本书': true },
  shortTermMilestones: [{ date: '2026-08-20', name: '读完一本书' }],
  readingPlans: [{ id: 'b1', name: '西游记', mode: 'chapters', daily: 2, total: 40, startDate: '2026-08-01' }],
  profile: { name: '小明', gender: '男', birthday: '2018-03-01', stage: '二年级升三年级', startDate: '2026-08-01' },
};
const KEYS = {
  schedule: 'qingribu_schedule_v1', tasks: 'qingribu_tasks_v1', alarms: 'qingribu_alarms_v1',
  taskCheck: 'qingribu_taskcheck_v1', reading: 'qingribu_reading_v1', milestoneDone: 'qingribu_milestone_v1',
  shortTermMilestones: 'qingribu_shortterm_v1', readingPlans: 'qingribu_readingplans_v1', profile: 'qingribu_profile_v1',
};
const STORAGE = {
  ...Object.fromEntries(Object.entries(KEYS).map(([member, key]) => [key, JSON.stringify(RECORDS[member])])),
  undefined: '"cool"',
};
const FILE_ORDER = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile', 'taskCheck', 'reading', 'milestoneDone'];

let session;
let downloads;
before(async () => {
  session = await startBrowserSession();
  downloads = mkdtempSync(path.join(tmpdir(), 'qingribu-data-card-'));
});
after(async () => {
  await session?.close();
  rmSync(downloads, { recursive: true, force: true });
});

// Every stored text but the note that the browser's storage hint was seen: in a plain browser the
// page asks to keep its storage at the first write, and Chromium's refusal shows that hint once.
const storedTexts = (page) => page.evaluate(() => Object.fromEntries(Object.keys(localStorage)
  .filter((k) => k !== 'qingribu_storage_hint_v1').map((k) => [k, localStorage.getItem(k)])));

// Answers the next dialog (accepting it) and returns its kind and text, while `action` runs.
async function withDialog(page, action) {
  const dialog = page.waitForEvent('dialog');
  const done = action();
  const shown = await dialog;
  const seen = [shown.type(), shown.message()];
  await shown.accept();
  await done;
  return seen;
}

// The card as the user sees it: its top just below the header, which stays at the top of the window.
async function cardScreenshots(page, name) {
  for (const [card, button] of [['data', '#exportSettings'], ['update', '#checkUpdateBtn']]) {
    await page.locator('.card', { has: page.locator(button) }).evaluate((box) => {
      const header = document.querySelector('.app-header').getBoundingClientRect();
      window.scrollBy(0, box.getBoundingClientRect().top - Math.max(header.bottom, 0) - 8);
    });
    await page.screenshot({ path: screenshotPath(`${name}-${card}-card`) });
  }
}

test('export, restore defaults, import of the exported file: every member and the draft are back', async () => {
  const page = await session.openPage({ width: 1024, height: 720, storage: STORAGE, contextOptions: { acceptDownloads: true } });
  await page.clock.install({ time: WEDNESDAY });
  await page.reload();
  await page.click('.nav-btn[data-tab="settings"]');
  const subtitle = await page.textContent('#subTitle');
  assert.match(subtitle, /小明/);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#exportSettings')]);
  assert.equal(download.suggestedFilename(), '晴日簿设置_小明_20260805.json');
  const file = path.join(downloads, download.suggestedFilename());
  await download.saveAs(file);
  const bytes = readFileSync(file);
  const expected = JSON.stringify({ _type: 'qingribu_settings_export', _v: 1, ...Object.fromEntries(FILE_ORDER.map((m) => [m, RECORDS[m]])) }, null, 2);
  assert.equal(bytes.toString('utf8'), expected);
  assert.notEqual(bytes[0], 0xef, 'no byte-order mark');
  assert.notEqual(bytes.at(-1), 0x0a, 'no final line break');
  await page.getByText('已导出 晴日簿设置_小明_20260805.json，已保存到浏览器下载目录').waitFor();

  const confirmAndAlert = page.waitForEvent('dialog').then(async (confirm) => {
    const seen = [confirm.type(), confirm.message()];
    await confirm.accept();
    const alert = await page.waitForEvent('dialog');
    seen.push(alert.type(), alert.message());
    await alert.accept();
    return seen;
  });
  await page.click('#restoreDefaults');
  assert.deepEqual(await confirmAndAlert, [
    'confirm', '恢复默认设置会把作息表、每日任务、闹钟、里程碑、档案重置为出厂值。\n打卡记录与连续打卡天数将清空，阅读记录保留。确定继续吗？',
    'alert', '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）',
  ]);
  const restored = await storedTexts(page);
  assert.equal(restored.qingribu_profile_v1, 'null');
  assert.equal(restored.qingribu_reading_v1, STORAGE.qingribu_reading_v1);
  assert.equal(await page.textContent('#subTitle'), '');

  assert.equal(await page.getAttribute('#importFile', 'accept'), 'application/json');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importSettings')]);
  assert.equal(chooser.isMultiple(), false);
  const seen = await withDialog(page, () => chooser.setFiles(file));
  assert.deepEqual(seen, ['alert', '导入成功，设置与记录已更新 ✅']);

  assert.deepEqual(await storedTexts(page), STORAGE);
  // The header shows the fresh draft; the Today view the records.
  assert.equal(await page.textContent('#subTitle'), subtitle);
  assert.equal(await page.inputValue('#importFile'), '', 'cleared for the next choice');
  await page.click('.nav-btn[data-tab="today"]');
  assert.match(await page.textContent('#todaySchedule'), /晨读 <古诗>/);
  assert.deepEqual(page.errors, []);
});

// Answers each dialog in turn with the next of `answers` (true accepts) and records it.
function answerDialogs(page, answers) {
  const seen = [];
  page.on('dialog', async (dialog) => {
    seen.push([dialog.type(), dialog.message()]);
    if (answers.shift() === false) await dialog.dismiss();
    else await dialog.accept();
  });
  return seen;
}

const jsonUpload = (value) => ({ name: 'settings.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(value)) });
const REVERT_BEFORE_IMPORT = '设置页还有未保存的修改，导入会用文件里的设置与记录替换它们。确定撤销本次未保存的修改吗？';

// An import replaced a typed name and an added task row without a word; a file with nothing
// usable answered "导入成功" and stored the profile as null.
test('import: unsaved edits are asked about first, and a file of the wrong kinds is refused whole', async () => {
  const page = await session.openPage({ width: 1024, height: 720, storage: STORAGE });
  await page.click('.nav-btn[data-tab="settings"]');
  await page.fill('#pfName', '小红');
  await page.click('#addTaskRow');
  const before = await storedTexts(page);
  const seen = answerDialogs(page, [false]);
  // Chooses the file and waits until `dialogs` dialogs were shown in all and the input is cleared.
  const choose = async (value, dialogs) => {
    await page.setInputFiles('#importFile', jsonUpload(value));
    for (let i = 0; i < 100 && seen.length < dialogs; i += 1) await page.waitForTimeout(50);
    await page.waitForFunction(() => document.getElementById('importFile').value === '');
  };
  const imported = { ...RECORDS, tasks: [{ id: 'swim', name: '游泳', target: '', emoji: '🏊' }], profile: { name: '文件里的名字' } };

  await choose(imported, 1);
  assert.deepEqual(seen, [['confirm', REVERT_BEFORE_IMPORT]]);
  assert.deepEqual(await storedTexts(page), before, 'a no changes nothing');
  assert.equal(await page.inputValue('#pfName'), '小红');
  assert.equal(await page.locator('#setTasks .set-row').count(), 2);
  assert.equal(await page.inputValue('#importFile'), '');

  await choose({ _type: 'qingribu_settings_export', _v: 1, tasks: { a: 1 }, schedule: 'oops', reading: [{ date: 5 }], profile: 'x' }, 2);
  assert.deepEqual(seen.slice(1), [['alert', '导入失败：文件里的「作息表」（schedule）不是列表；「每日任务」（tasks）不是列表；「档案」（profile）不是档案记录；「阅读记录」（reading）里没有一条可用的记录']]);
  assert.deepEqual(await storedTexts(page), before, 'refused whole');
  assert.equal(await page.inputValue('#pfName'), '小红', 'and asked nothing: the file was refused first');

  await choose(imported, 4);
  assert.deepEqual(seen.slice(2), [['confirm', REVERT_BEFORE_IMPORT], ['alert', '导入成功，设置与记录已更新 ✅']]);
  assert.equal(await page.inputValue('#pfName'), '文件里的名字');
  assert.deepEqual(await page.locator('#setTasks [data-tfield="name"]').evaluateAll((fields) => fields.map((f) => f.value)), ['游泳']);
  assert.deepEqual(page.errors, []);
});

test('the update check reaches the loopback service only from an origin it allows', async (t) => {
  const releasesFile = path.join(ROOT, 'tools', 'update-service', 'releases.example.json');
  for (const allowPage of [true, false]) {
    await t.test(allowPage ? 'allowed: the new version with its link' : 'not allowed: the engine refuses, the check fails', async () => {
      const pageOrigin = new URL(session.url).origin;
      const service = createUpdateService({ releasesFile, allowedOrigins: allowPage ? ['app://qingribu', pageOrigin] : ['app://qingribu'] });
      await new Promise((resolve) => service.listen(0, '127.0.0.1', resolve));
      try {
        const serviceUrl = `http://127.0.0.1:${service.address().port}`;
        // The desktop host's bridge with its version service, and the service's address.
        const init = `window.qingribu = { host: 'gtk', app: { getVersion: () => Promise.resolve('1.0.0') } };
          window.__UPDATE_SERVICE_URL__ = ${JSON.stringify(serviceUrl)};`;
        const page = await session.openPage({ width: 1024, height: 720, init, storage: { qingribu_profile_v1: '{"name":"小明"}' } });
        await page.click('.nav-btn[data-tab="settings"]');
        await page.waitForFunction(() => document.getElementById('updateVersion').textContent === '1.0.0 / gtk');
        await page.click('#checkUpdateBtn');
        await page.waitForSelector('#updateStatus.has-update, #updateStatus.error');
        assert.equal(await page.textContent('#checkUpdateBtn'), '检查更新');
        assert.equal(await page.isEnabled('#checkUpdateBtn'), true);
        if (!allowPage) {
          assert.equal(await page.getAttribute('#updateStatus', 'class'), 'update-status error');
          return;
        }
        assert.equal(await page.textContent('#updateStatus strong'), '发现新版本 v1.1.0');
        assert.equal(await page.textContent('#updateStatus .up-changelog'), '新增：阅读计划可以按章节记录\n修复：导入大文件时偶尔失败');
        const link = page.locator('#updateStatus a');
        assert.equal(await link.getAttribute('href'), 'https://qingribu.app/download/1.1.0');
        assert.equal(await link.getAttribute('target'), '_blank');
        await cardScreenshots(page, 'settings-1024x720');
        await page.setViewportSize({ width: 360, height: 480 });
        await cardScreenshots(page, 'settings-360x480');
        assert.deepEqual(page.errors, []);
      } finally {
        service.close();
      }
    });
  }
});
