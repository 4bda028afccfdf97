// Two tabs of the web edition on one browser profile write the same storage. A tick in one was
// wiped when the other ticked another task, and "保存设置" in a tab opened earlier put back the task
// list from before the other tab's save. Each tab follows the other's writes: what it stores
// keeps them, what it shows follows them, and its unsaved settings edits stay.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { buildEdition, pollPage, screenshotPath, startWebSession } from './helpers/web-session.mjs';

const TASKS = [
  { id: 'math', name: '数学', target: '1页', emoji: '➗' },
  { id: 'read', name: '阅读', target: '20分钟', emoji: '📖' },
];
const RECORDS = {
  qingribu_profile_v1: JSON.stringify({ name: '小明' }),
  qingribu_tasks_v1: JSON.stringify(TASKS),
};

let session;
let edition;
before(async () => {
  session = await startWebSession();
  edition = await buildEdition('two-tabs');
});
after(() => session?.close());

const storedTasks = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('qingribu_tasks_v1')));
const storedTicks = (page) => page.evaluate(() => Object.values(JSON.parse(localStorage.getItem('qingribu_taskcheck_v1') ?? '{}')));
const fieldValues = (page, selector) => page.locator(selector).evaluateAll((fields) => fields.map((field) => field.value));

async function twoTabs() {
  const server = await session.serve(edition.out);
  const first = await session.open(server, { storage: RECORDS });
  const second = await first.context().newPage();
  second.errors = [];
  second.on('pageerror', (error) => second.errors.push(String(error)));
  await second.goto(server.url);
  return [first, second];
}

test('ticks made in two tabs are both kept, and each tab shows the other’s', async () => {
  const [first, second] = await twoTabs();
  for (const page of [first, second]) await page.click('.nav-btn[data-tab="check"]');
  await first.click('#taskList input[data-task="math"]');
  await second.click('#taskList input[data-task="read"]');
  assert.deepEqual(await storedTicks(second), [{ math: true, read: true }]);
  await pollPage(first, () => document.querySelector('#taskList input[data-task="read"]').checked, (checked) => checked);
  assert.equal(await first.textContent('#todayCount'), '2');
  assert.equal(await second.isChecked('#taskList input[data-task="math"]'), true);
  assert.deepEqual([first.errors, second.errors], [[], []]);
});

test('“保存设置” keeps the other tab’s saved changes and stores only what was changed here', async () => {
  const [first, second] = await twoTabs();
  for (const page of [first, second]) await page.click('.nav-btn[data-tab="settings"]');
  // Unsaved in the first tab: the first task renamed.
  await first.fill('#setTasks [data-tfield="name"][data-idx="0"]', '数学口算');
  await first.press('#setTasks [data-tfield="name"][data-idx="0"]', 'Tab');
  // Saved in the second: the other task's target, and a new task.
  await second.fill('#setTasks [data-tfield="target"][data-idx="1"]', '30分钟');
  await second.click('#addTaskRow');
  await second.fill('#setTasks [data-tfield="name"][data-idx="2"]', '练琴');
  await second.click('#saveSettings');
  await second.waitForSelector('#saveSettings:text("✅ 已保存")');

  // The first tab shows the second's save, and keeps its own edit.
  await pollPage(first, () => document.querySelectorAll('#setTasks [data-tfield="name"]').length, (count) => count === 3);
  assert.deepEqual(await fieldValues(first, '#setTasks [data-tfield="name"]'), ['数学口算', '阅读', '练琴']);
  assert.deepEqual(await fieldValues(first, '#setTasks [data-tfield="target"]'), ['1页', '30分钟', '']);
  await first.locator('#setTasks').evaluate((list) => {
    const below = document.getElementById('app-header').getBoundingClientRect().bottom;
    window.scrollBy(0, list.closest('.card').getBoundingClientRect().top - Math.max(below, 0) - 8);
  });
  await first.screenshot({ path: screenshotPath('web-two-tabs-settings') });

  await first.click('#saveSettings');
  await first.waitForSelector('#saveSettings:text("✅ 已保存")');
  const saved = (await storedTasks(first)).map(({ name, target }) => [name, target]);
  assert.deepEqual(saved, [['数学口算', '1页'], ['阅读', '30分钟'], ['练琴', '']]);
  // The second tab follows the first one's save in its turn.
  await pollPage(second, () => document.querySelector('#setTasks [data-tfield="name"]').value, (name) => name === '数学口算');
  assert.deepEqual([first.errors, second.errors], [[], []]);
});
