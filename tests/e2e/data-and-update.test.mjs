// The settings page's data and update cards in the real window: exports land in Downloads without
// overwriting, a file chosen through the input's chooser is imported, the label names the host,
// and the update check reaches the project's update service on loopback, whose download link is
// handed to the desktop's link handler once.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { APP_URL, evaluate, launchApp, replaceStorage, storageItems } from './helpers/app.mjs';
import { downloadedFiles, emptyDownloads, openedLinks, readDownload, waitFor } from './helpers/session.mjs';
import { createUpdateService } from '../../tools/update-service/server.mjs';

const KEYS = {
  schedule: 'qingribu_schedule_v1', tasks: 'qingribu_tasks_v1', alarms: 'qingribu_alarms_v1',
  taskCheck: 'qingribu_taskcheck_v1', reading: 'qingribu_reading_v1', milestoneDone: 'qingribu_milestone_v1',
  shortTermMilestones: 'qingribu_shortterm_v1', readingPlans: 'qingribu_readingplans_v1', profile: 'qingribu_profile_v1',
};
const FILE_ORDER = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile', 'taskCheck', 'reading', 'milestoneDone'];
const RECORDS = {
  schedule: [{ time: '08:00-09:00', content: '晨读', emoji: '📖', type: '学习' }],
  tasks: [{ id: 't1', name: '阅读', target: '≥30分钟', emoji: '📖' }],
  alarms: [],
  taskCheck: { '2026-08-04': { t1: true } },
  reading: [],
  milestoneDone: {},
  shortTermMilestones: [{ date: '2026-08-20', name: '读完一本书' }],
  readingPlans: [],
  profile: { name: '小明', stage: '三年级' },
};
const DOWNLOAD_URL = 'https://qingribu.app/download/1.1.0?from=e2e';

describe('data and update cards in the window', () => {
  let app;
  let service;
  let folder;
  let storageBefore;
  before(async () => {
    await emptyDownloads();
    folder = mkdtempSync(path.join(tmpdir(), 'qingribu-e2e-data-'));
    const releasesFile = path.join(folder, 'releases.json');
    writeFileSync(releasesFile, JSON.stringify({ qingribu: [{ version: '1.1.0', platforms: ['gtk'], changelog: '更快', downloadUrl: DOWNLOAD_URL }] }));
    service = createUpdateService({ releasesFile }); // the app origin only
    await new Promise((resolve) => service.listen(0, '127.0.0.1', resolve));
    app = await launchApp();
    // The session's profile folder is shared by every test file: leave its storage as found.
    storageBefore = await storageItems(app.driver);
    await evaluate(
      app.driver,
      (keys, records) => {
        for (const [member, key] of Object.entries(keys)) localStorage.setItem(key, JSON.stringify(records[member]));
      },
      KEYS,
      RECORDS,
    );
    await app.driver.navigate().refresh();
    await waitFor(async () => (await evaluate(app.driver, () => document.getElementById('subTitle').textContent)).includes('小明'), {
      what: 'the page to start again on the seeded records',
    });
    await app.driver.findElement(By.css('.nav-btn[data-tab="settings"]')).click();
  });
  after(async () => {
    if (app && storageBefore) {
      await replaceStorage(app.driver, Object.entries(storageBefore));
    }
    await app?.close();
    service?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const text = (id) => evaluate(app.driver, (i) => document.getElementById(i).textContent, id);

  async function nextAlert() {
    return waitFor(
      async () => {
        try {
          return await app.driver.switchTo().alert();
        } catch {
          return false;
        }
      },
      { what: 'an alert' },
    );
  }

  test('the version label names the host', async () => {
    await waitFor(async () => (await text('updateVersion')) === '1.0.0 / gtk', { what: 'the label "1.0.0 / gtk"' });
  });

  test('exports land in Downloads; a second one gets a new name', async () => {
    const now = new Date();
    const day = `${now.getFullYear()}${String(now.getMonth() + 1).padStart(2, '0')}${String(now.getDate()).padStart(2, '0')}`;
    const name = `晴日簿设置_小明_${day}`;
    const expected = JSON.stringify({ _type: 'qingribu_settings_export', _v: 1, ...Object.fromEntries(FILE_ORDER.map((m) => [m, RECORDS[m]])) }, null, 2);
    for (const files of [[`${name}.json`], [`${name} (1).json`, `${name}.json`]]) {
      await app.driver.findElement(By.id('exportSettings')).click();
      await waitFor(async () => JSON.stringify(await downloadedFiles()) === JSON.stringify(files), {
        what: `Downloads to hold ${files.join(', ')}`,
      });
    }
    for (const file of await downloadedFiles()) assert.equal(await readDownload(file), expected, file);
  });

  test('a file chosen through the input\'s file chooser is imported', async () => {
    const imported = { ...RECORDS, profile: { name: '小红' }, schedule: [{ time: '09:00', content: '游泳' }], alarms: [{ time: '09:00', content: '游泳' }] };
    const chosen = path.join(folder, '备份.json');
    writeFileSync(chosen, JSON.stringify(imported));
    await app.driver.findElement(By.id('importFile')).sendKeys(chosen);
    const alert = await nextAlert();
    assert.equal(await alert.getText(), '导入成功，设置与记录已更新 ✅');
    await alert.accept();
    const stored = await evaluate(app.driver, (keys) => Object.fromEntries(Object.entries(keys).map(([m, k]) => [m, JSON.parse(localStorage.getItem(k))])), KEYS);
    assert.deepEqual(stored, { ...imported, alarms: [{ time: '09:00', content: '游泳', enabled: true, repeat: 'daily' }] });
    assert.match(await text('subTitle'), /小红/);
    assert.equal(await evaluate(app.driver, () => document.getElementById('importFile').value), '');
  });

  test('the update check shows the new version; its link reaches the link handler once', async () => {
    const linksBefore = (await openedLinks()).length;
    // This bundle compiles no address in; point the page at a loopback service.
    const check = async (server) => {
      await evaluate(app.driver, (url) => { window.__UPDATE_SERVICE_URL__ = url; }, `http://127.0.0.1:${server.address().port}`);
      await app.driver.findElement(By.id('checkUpdateBtn')).click();
      return waitFor(async () => {
        const state = await evaluate(app.driver, () => document.getElementById('updateStatus').className);
        return /has-update|error/.test(state) && state;
      }, { what: 'the check to end' });
    };

    // The engine lets the page read the answer only because the service allows the app origin.
    const closedService = createUpdateService({ releasesFile: path.join(folder, 'releases.json'), allowedOrigins: [] });
    await new Promise((resolve) => closedService.listen(0, '127.0.0.1', resolve));
    try {
      assert.equal(await check(closedService), 'update-status error');
    } finally {
      closedService.close();
    }

    assert.equal(await check(service), 'update-status has-update');
    assert.equal(await text('updateStatus'), '发现新版本 v1.1.0更快下载 v1.1.0');
    assert.equal(await text('checkUpdateBtn'), '检查更新');

    await app.driver.findElement(By.css('#updateStatus a')).click();
    await waitFor(async () => (await openedLinks()).length > linksBefore, { what: 'the link handler to be called' });
    await new Promise((resolve) => setTimeout(resolve, 1500)); // room for a second, unwanted call
    assert.deepEqual((await openedLinks()).slice(linksBefore), [DOWNLOAD_URL]);
    assert.equal(await app.driver.getCurrentUrl(), APP_URL);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
  });
});
