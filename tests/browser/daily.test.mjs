// The daily views in Chromium with the date fixed by the page clock: ticking a task, the Today
// view's reminder bell with its toasts, and module printing in print media.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';

// Monday 2026-08-03, 09:00 local time.
const MONDAY_9AM = new Date(2026, 7, 3, 9, 0, 0);
const STORAGE = {
  qingribu_profile_v1: JSON.stringify({ name: '小明' }),
  qingribu_tasks_v1: JSON.stringify([
    { id: 't1', name: '阅读', target: '≥5页', emoji: '📖' },
    { id: 't2', name: '跳绳', target: '100个', emoji: '🏃' },
    { id: 't3', name: '练字 <一页> & "楷书"', target: '1页', emoji: '' },
  ]),
  qingribu_schedule_v1: JSON.stringify([
    { time: '08:00-09:00', content: '晨读', emoji: '📖', type: '学习' },
    { time: '10:00-11:00', content: '游泳', emoji: '🏊', type: '运动', day: '节假日' },
    { time: '14:00-15:00', content: '暑假作业', emoji: '✏️', type: '学习', day: '工作日' },
  ]),
  qingribu_alarms_v1: JSON.stringify([]),
  qingribu_taskcheck_v1: JSON.stringify({ '2026-08-02': { t1: true } }),
};

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

async function openAtMonday() {
  const page = await session.openPage({ storage: STORAGE });
  await page.clock.install({ time: MONDAY_9AM });
  await page.reload();
  await page.waitForSelector('#todaySchedule .slot');
  return page;
}

const textOf = (page, selector) => page.locator(selector).textContent();

test('ticking a task marks its row and updates the week bar, the counts and the streak', async () => {
  const page = await openAtMonday();
  await page.click('.nav-btn[data-tab="check"]');
  assert.equal(await textOf(page, '#checkDateTag'), '2026-08-03 周一');
  assert.equal(await textOf(page, '#weekStat'), '本周完成 0/21 项 · 0 天有打卡');
  assert.equal(await textOf(page, '#streakBox'), '🔥 连续打卡 1 天');

  await page.click('#taskList input[data-task="t3"]');
  const row = page.locator('#taskList .task').nth(2);
  assert.match(await row.getAttribute('class'), /\bdone\b/);
  assert.equal(await row.locator('.name').textContent(), '练字 <一页> & "楷书"');
  assert.equal(await textOf(page, '#todayCount'), '1');
  assert.equal(await textOf(page, '#todayTotal'), '3');
  assert.equal(await textOf(page, '#weekStat'), '本周完成 1/21 项 · 1 天有打卡');
  assert.equal(await textOf(page, '#weekRate'), '5%');
  assert.equal(await page.$eval('#weekBar', (el) => el.style.width), '5%');
  assert.equal(await textOf(page, '#streakBox'), '🔥 连续打卡 2 天');
  assert.equal(await textOf(page, '#weekDays .wd-cell.today .wd-pct'), '33%');
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('qingribu_taskcheck_v1')));
  assert.deepEqual(stored, { '2026-08-02': { t1: true }, '2026-08-03': { t3: true } });
  await page.screenshot({ path: screenshotPath('daily-check-ticked') });

  await page.click('#resetTodayBtn');
  assert.equal(await textOf(page, '#weekStat'), '本周完成 0/21 项 · 0 天有打卡');
  assert.equal(await page.locator('#taskList input:checked').count(), 0);
  assert.deepEqual(page.errors, []);
});

test('the bell adds a reminder, then removes it, each with its toast', async () => {
  const page = await openAtMonday();
  // Monday: the holiday row is hidden, so the workday row is the second one shown.
  assert.equal(await textOf(page, '#todayProgressTag'), '2 项');
  const bell = page.locator('#todaySchedule .add-alarm-btn[data-idx="2"]');
  await bell.click();
  await page.getByText('已加入今日提醒', { exact: true }).waitFor();
  assert.equal(await bell.textContent(), '✓');
  assert.match(await bell.getAttribute('class'), /\badded\b/);
  assert.equal(await textOf(page, '#todayAlarms .alarm-item .a-content'), '暑假作业');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('qingribu_alarms_v1'))),
    [{ time: '14:00', content: '暑假作业', enabled: true, repeat: 'weekday' }]);
  await page.screenshot({ path: screenshotPath('daily-bell-added') });

  await bell.click();
  await page.getByText('已移除该提醒', { exact: true }).waitFor();
  assert.equal(await bell.textContent(), '🔔');
  assert.equal(await bell.getAttribute('title'), '加入今日提醒');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('qingribu_alarms_v1'))), []);
  assert.deepEqual(page.errors, []);
});

test('printing: in print media only the sheet shows, and after afterprint the page is as before', async () => {
  const page = await openAtMonday();
  // Keep the dialog out of the way; afterprint is sent by hand below.
  await page.evaluate(() => { window.__prints = 0; window.print = () => { window.__prints += 1; }; });
  await page.click('.nav-btn[data-tab="settings"]');
  await page.uncheck('#printSchedule');
  await page.click('#printModuleBtn');
  assert.equal(await page.evaluate(() => window.__prints), 1);
  assert.equal(await page.evaluate(() => document.body.classList.contains('printing-module')), true);
  assert.deepEqual(await page.$$eval('#printModuleArea .pm-title', (els) => els.map((el) => el.textContent)),
    ['小明 的每日任务', '小明 的短期里程碑']);

  const shown = (selector) => page.$eval(selector, (el) => getComputedStyle(el).display !== 'none');
  assert.equal(await shown('#printModuleArea'), false, 'the sheet stays hidden on screen');
  await page.emulateMedia({ media: 'print' });
  assert.equal(await shown('#printModuleArea'), true);
  for (const selector of ['.app-header', '.app-nav', '.app-main', 'footer']) {
    assert.equal(await shown(selector), false, selector);
  }
  assert.equal(await page.$eval('#printModuleArea .pm-logo', (img) => img.complete && img.naturalWidth > 0), true);
  await page.screenshot({ path: screenshotPath('daily-print-sheet'), fullPage: true });

  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  assert.equal(await page.evaluate(() => document.body.classList.contains('printing-module')), false);
  assert.equal(await shown('#printModuleArea'), false);
  assert.equal(await shown('.app-main'), true);
  await page.emulateMedia({ media: 'screen' });

  // No box ticked: an alert and nothing else.
  await page.uncheck('#printTasks');
  await page.uncheck('#printMilestones');
  const before = await page.$eval('#printModuleArea', (el) => el.innerHTML);
  const dialog = page.waitForEvent('dialog');
  const pressed = page.click('#printModuleBtn');
  const alert = await dialog;
  assert.equal(alert.message(), '请至少勾选一个要打印的模块');
  await alert.accept();
  await pressed;
  assert.equal(await page.$eval('#printModuleArea', (el) => el.innerHTML), before);
  assert.equal(await page.evaluate(() => document.body.classList.contains('printing-module')), false);
  assert.equal(await page.evaluate(() => window.__prints), 1);
  assert.deepEqual(page.errors, []);
});
