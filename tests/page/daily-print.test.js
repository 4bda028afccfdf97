import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft, snapshotDraft } from '../../page/records/draft.js';
import { printModules } from '../../page/printing/print-modules.js';
import { setClock } from '../../page/foundation/clock.js';
import { LIST_ROWS } from '../../page/printing/summary-sheet.js';

const byId = (id) => document.getElementById(id);
let printed;
let alerts;

function setUp({ profile = null, schedule = [], tasks = [], milestones = [] } = {}) {
  Object.assign(AppState, { profile, schedule, tasks, shortTermMilestones: milestones });
}

function sheet() {
  const area = byId('printModuleArea');
  return {
    parts: [...area.children].map((el) => el.className),
    titles: [...area.querySelectorAll('.pm-block > h2.pm-title')].map((h) => h.textContent),
    tables: [...area.querySelectorAll('.pm-block > table.pm-table')].map((table) =>
      [...table.querySelectorAll('tr')].map((tr) => [...tr.children].map((cell) => `${cell.tagName === 'TH' ? '#' : ''}${cell.textContent}`))),
  };
}

function tick(boxes) {
  for (const id of ['printSchedule', 'printTasks', 'printMilestones', 'printSummary']) byId(id).checked = boxes.includes(id);
}

beforeEach(() => {
  installDom();
  discardDraft();
  printed = 0;
  alerts = [];
  window.print = () => { printed += 1; };
  window.alert = (message) => alerts.push(message);
});

test('all three modules: header, one table per module in order, footer; no name reads 我', () => {
  setUp({
    schedule: [
      { time: '08:00-09:00', content: '上课', emoji: '✏️', type: '学习', day: '工作日' },
      { time: '21:00', content: '睡觉' },
      { content: '只有内容', day: '' },
    ],
    tasks: [{ id: 't1', name: '阅读', target: '≥5页', emoji: '📖' }, { id: 't2' }],
    milestones: [{ date: '2026-08-15', name: '学会游泳' }],
  });
  AppState.milestoneDone = { '2026-08-15||学会游泳': true };
  printModules();
  const { parts, titles, tables } = sheet();
  assert.deepEqual(parts, ['pm-header', 'pm-block', 'pm-block', 'pm-block', 'pm-footer']);
  assert.deepEqual(titles, ['我 的作息表', '我 的每日任务', '我 的短期里程碑']);
  assert.deepEqual(tables, [
    [['#重复', '#时间', '#内容', '#分类'], ['工作日', '08:00-09:00', '✏️ 上课', '学习'], ['每天', '21:00', ' 睡觉', ''], ['每天', '', ' 只有内容', '']],
    [['#任务', '#目标'], ['阅读', '≥5页'], ['', '']],
    [['#截止日期', '#目标'], ['2026-08-15', '学会游泳']],
  ]);
  const logo = byId('printModuleArea').querySelector('.pm-header > img.pm-logo');
  assert.equal(logo.getAttribute('src'), './assets/icons/icon-192.png');
  assert.equal(logo.getAttribute('alt'), '');
  assert.equal(byId('printModuleArea').querySelector('.pm-header > span.pm-brand').textContent, '晴日簿');
  assert.equal(byId('printModuleArea').querySelector('.pm-footer').textContent, '晴日簿 · 数据保存在本浏览器（设置与记录）');
  assert.equal(printed, 1);
});

test('only the tasks box ticked: header, the task table and the footer', () => {
  setUp({ profile: { name: '小明' }, schedule: [{ time: '08:00-09:00', content: 'x' }], tasks: [{ name: '跳绳', target: '100个' }] });
  tick(['printTasks']);
  printModules();
  assert.deepEqual(sheet().parts, ['pm-header', 'pm-block', 'pm-footer']);
  assert.deepEqual(sheet().titles, ['小明 的每日任务']);
});

test('texts are escaped: names, records and the footer stay text', () => {
  setUp({
    profile: { name: '<img src=x onerror="boom()">' },
    schedule: [{ time: '<b>8</b>', content: '</td><script>x()</script>', emoji: '&amp;', type: '"q"', day: "it's" }],
    milestones: [{ date: 20260815, name: null }, null, 'text'],
  });
  document.querySelector('footer').textContent = '  <i>页脚</i> & more  ';
  tick(['printSchedule', 'printMilestones']);
  printModules();
  const area = byId('printModuleArea');
  assert.equal(area.querySelectorAll('script, b, i, img').length, 1); // only the logo
  assert.deepEqual(sheet().titles, ['<img src=x onerror="boom()"> 的作息表', '<img src=x onerror="boom()"> 的短期里程碑']);
  assert.deepEqual(sheet().tables[0][1], ["it's", '<b>8</b>', '&amp; </td><script>x()</script>', '"q"']);
  assert.deepEqual(sheet().tables[1].slice(1), [['20260815', '']]);
  assert.equal(area.querySelector('.pm-footer').textContent, '<i>页脚</i> & more');
});

test('no box ticked: an alert, and the print area, the body and the dialog are left alone', () => {
  setUp({ tasks: [{ name: 'x' }] });
  byId('printModuleArea').innerHTML = '<p id="old">previous sheet</p>';
  tick([]);
  printModules();
  assert.deepEqual(alerts, ['请至少勾选一个要打印的模块']);
  assert.equal(byId('printModuleArea').innerHTML, '<p id="old">previous sheet</p>');
  assert.equal(document.body.classList.contains('printing-module'), false);
  assert.equal(printed, 0);
});

test('print mode lasts until afterprint, and the listener goes with it', () => {
  setUp();
  window.print = () => {
    printed += 1;
    assert.equal(document.body.classList.contains('printing-module'), true);
  };
  printModules();
  assert.equal(printed, 1);
  assert.equal(document.body.classList.contains('printing-module'), true);
  window.dispatchEvent(new window.Event('afterprint'));
  assert.equal(document.body.classList.contains('printing-module'), false);
  // A later ordinary print is not limited to the sheet.
  document.body.classList.add('printing-module');
  window.dispatchEvent(new window.Event('afterprint'));
  assert.equal(document.body.classList.contains('printing-module'), true);
});

test('the saved state is printed, not the settings draft', () => {
  setUp({ profile: { name: '存' }, tasks: [{ name: '已保存' }] });
  const draft = snapshotDraft();
  draft.tasks.push({ name: '未保存' });
  draft.profile.name = '草稿';
  tick(['printTasks']);
  printModules();
  assert.deepEqual(sheet().titles, ['存 的每日任务']);
  assert.deepEqual(sheet().tables[0].slice(1), [['已保存', '']]);
});

test('the summer report: a block after the others, with the holiday\'s days, what was read and finished in it, and the milestones reached', () => {
  setClock(() => new Date(2026, 7, 5, 10).getTime());
  setUp({
    profile: { name: '<b>小明</b>', startDate: '2026-08-01' },
    tasks: [{ id: 'a', name: '阅读' }, { id: 'b', name: '口算' }],
    milestones: [{ date: '2026-08-03', name: '学会<游泳>' }, { date: '2026-07-01', name: '早起' }, { date: '2026-08-09', name: '没达成' }],
  });
  Object.assign(AppState, {
    taskCheck: { '2026-07-30': { a: true }, '2026-08-02': { a: true, b: true }, '2026-08-03': { a: true, b: true }, '2026-08-05': { a: false } },
    milestoneDone: { '2026-08-03||学会<游泳>': true, '2026-07-01||早起': true, '2026-08-09||没达成': false },
    readingPlans: [
      { id: 'p1', name: '昆虫记', mode: 'pages', daily: 10, total: 30, startDate: '2026-07-25' },
      { id: 'p2', name: '三国', mode: 'chapters', daily: 1, total: 100, startDate: '2026-07-01' },
      { id: 'p3', name: '去年读完的', mode: 'pages', total: -10, startDate: '2025-07-01', finishDate: '2025-07-09' },
    ],
    reading: [
      { bookId: 'p1', date: '2026-07-31', amount: 10 }, // before the holiday's start
      { bookId: 'p1', date: '2026-08-02', amount: 20 },
      { bookId: 'p2', date: '2026-08-04', amount: 3 },
      { bookId: 'gone', date: '2026-08-04', amount: 50 },
    ],
  });
  const plansBefore = JSON.stringify(AppState.readingPlans);
  tick(['printTasks', 'printSummary']);
  printModules();
  const area = byId('printModuleArea');
  assert.deepEqual(sheet().parts, ['pm-header', 'pm-block', 'pm-block pm-summary', 'pm-footer']);
  const report = area.querySelector('.pm-summary');
  assert.equal(report.querySelector('.pm-title').textContent, '<b>小明</b> 的暑假总结');
  assert.equal(report.querySelector('.pm-dates').textContent, '2026-08-01 至 2026-08-05 · 共 5 天 · 3 天有打卡');
  const svg = report.querySelector('.pm-cal svg');
  assert.equal(svg.getAttribute('role'), 'img');
  assert.equal(svg.getAttribute('aria-label'), '打卡日历 2026-08-01 至 2026-08-05（全部任务）');
  // One rounded cell per day, drawn in the path of its step: 08-02 and 08-03 all done, the rest none.
  const cellsOf = (level) => (svg.querySelector(`.cal-steps .cal-l${level}`).getAttribute('d').match(/M/g) ?? []).length;
  assert.deepEqual([0, 1, 2, 3, 4].map(cellsOf), [3, 0, 0, 0, 2]);
  assert.equal(svg.querySelectorAll('[tabindex], [role="gridcell"]').length, 0);
  assert.deepEqual([...report.querySelectorAll('.cal-figure')].map((f) => f.textContent), ['当前连续1 天', '最长连续2 天', '全部完成2 天']);
  assert.deepEqual([...report.querySelectorAll('.pm-note')].map((n) => n.textContent), ['这段时间共读了 20 页 · 3 章']);
  const tables = [...report.querySelectorAll('.pm-table tbody')].map((t) => [...t.rows].map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(tables, [[['昆虫记', '2026-08-02', '9 天']], [['2026-07-01', '早起'], ['2026-08-03', '学会<游泳>']]]);
  assert.equal(area.querySelectorAll('b').length, 3, 'only the figures are bold');
  // The report reads the records; the reading tab, not printing, stores a plan found finished.
  assert.equal(JSON.stringify(AppState.readingPlans), plansBefore);
});

test('the summer report keeps to one page: long lists are cut with a note of how many more', () => {
  setClock(() => new Date(2026, 7, 5, 10).getTime());
  const milestones = Array.from({ length: LIST_ROWS + 3 }, (_, i) => ({ date: `2026-07-${String(i + 1).padStart(2, '0')}`, name: `目标${i}` }));
  setUp({ milestones });
  AppState.milestoneDone = Object.fromEntries(milestones.map((m) => [`${m.date}||${m.name}`, true]));
  Object.assign(AppState, { taskCheck: {}, readingPlans: [], reading: [] });
  tick(['printSummary']);
  printModules();
  const report = byId('printModuleArea').querySelector('.pm-summary');
  assert.equal(report.querySelectorAll('.pm-table tbody tr').length, LIST_ROWS);
  assert.deepEqual([...report.querySelectorAll('.pm-note')].map((n) => n.textContent), ['这段时间还没有阅读记录', '这段时间还没有读完的书', '另有 3 项未列出']);
});
