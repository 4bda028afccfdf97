import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { keysWrittenBy } from './helpers/storage-writes.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft } from '../../page/records/draft.js';
import { repairRecords } from '../../page/records/repair.js';
import { registerViews } from '../../page/register-views.js';
import { now, setClock } from '../../page/foundation/clock.js';
import { addDays, formatDate } from '../../page/foundation/dates.js';
import { update } from '../../page/records/write.js';
import { renderCheck } from '../../page/daily/check-view.js';
import { tickTask, wireCheckIn } from '../../page/daily/check-wiring.js';
import { renderToday } from '../../page/daily/today-view.js';
import { rateColor, streakDays } from '../../page/daily/week-record.js';

// 2026-08-03 is a Monday; the week runs to Sunday 2026-08-09.
const at = (month, day, hour = 9) => new Date(2026, month - 1, day, hour, 0).getTime();
const SIX_TASKS = ['t1', 't2', 't3', 't4', 't5', 't6'].map((id, i) => ({ id, name: `任务${i}`, target: '≥5页', emoji: '📖' }));
const byId = (id) => document.getElementById(id);
const text = (id) => byId(id).textContent;
const RED = 'rgb(239, 68, 68)';
const GREEN = 'rgb(16, 185, 129)';

function setUp({ today = at(8, 3), tasks = SIX_TASKS, taskCheck = {}, milestones = [], milestoneDone = {} } = {}) {
  setClock(() => today);
  Object.assign(AppState, { tasks, taskCheck, shortTermMilestones: milestones, milestoneDone, schedule: [], alarms: [] });
  renderCheck();
}

function cells() {
  return [...byId('weekDays').querySelectorAll('.wd-cell')].map((cell) => ({
    classes: cell.className,
    weekday: cell.querySelector('.wd-d').textContent,
    day: cell.children[1].textContent,
    fill: cell.querySelector('.wd-bar > .wd-fill').style.width,
    pct: cell.querySelector('.wd-pct').textContent,
  }));
}

const stored = (key) => JSON.parse(localStorage.getItem(key));
// A click as the user makes it: a check box toggles before the listeners run.
const click = (el) => el.click();

registerViews();

beforeEach(() => {
  installDom();
  wireCheckIn();
  discardDraft();
});
after(() => setClock(null));

test('a Monday with all six tasks done: 6 of 42, one day, 14 %, red bar; the rest of the week is future', () => {
  setUp({ taskCheck: { '2026-08-03': Object.fromEntries(SIX_TASKS.map((t) => [t.id, true])) } });
  assert.equal(text('weekStat'), '本周完成 6/42 项 · 1 天有打卡');
  assert.equal(text('weekRate'), '14%');
  assert.equal(byId('weekBar').style.width, '14%');
  assert.equal(byId('weekBar').style.backgroundColor, RED);
  assert.equal(text('checkDateTag'), '2026-08-03 周一');
  assert.equal(text('todayCount'), '6');
  assert.equal(text('todayTotal'), '6');
  assert.deepEqual(cells(), [
    { classes: 'wd-cell done-day today', weekday: '一', day: '8.3', fill: '100%', pct: '100%' },
    ...['二', '三', '四', '五', '六', '日'].map((weekday, i) => ({
      classes: 'wd-cell future', weekday, day: `8.${i + 4}`, fill: '0%', pct: '—',
    })),
  ]);
  assert.equal(byId('weekDays').querySelector('.today .wd-fill').style.backgroundColor, GREEN);
});

test('an empty task list: 0 of 0, 0 %, red bar, no boxes', () => {
  setUp({ tasks: [], taskCheck: { '2026-08-03': { old: true } } });
  assert.equal(text('weekStat'), '本周完成 0/0 项 · 1 天有打卡');
  assert.equal(text('weekRate'), '0%');
  assert.equal(byId('weekBar').style.backgroundColor, RED);
  assert.equal(byId('taskList').children.length, 0);
  assert.equal(text('todayCount') + '/' + text('todayTotal'), '0/0');
});

test('week bar colour: green from 80 %, accent from 60 %, else red', () => {
  for (const [percent, colour] of [[100, '#10b981'], [80, '#10b981'], [79, 'var(--accent)'], [60, 'var(--accent)'], [59, '#ef4444'], [0, '#ef4444']]) {
    assert.equal(rateColor(percent), colour, String(percent));
  }
  // One task on Sunday 2026-08-09: ticked on five of seven days gives 71 %, on the accent colour.
  const taskCheck = Object.fromEntries([3, 4, 5, 6, 7].map((d) => [`2026-08-0${d}`, { t1: true }]));
  setUp({ today: at(8, 9), tasks: [SIX_TASKS[0]], taskCheck });
  assert.equal(text('weekRate'), '71%');
  assert.match(byId('weekBar').getAttribute('style'), /background: var\(--accent\)/);
});

test('ticking a box marks the row, writes the map and updates count and week; unticking keeps a false entry', () => {
  setUp({ taskCheck: { '2026-08-02': { t1: true } }, milestones: [{ date: '2026-08-05', title: '读完一本书' }] });
  const milestone = byId('milestoneCheckList').firstElementChild;
  const box = byId('taskList').querySelector('input[data-task="t2"]');
  click(box);
  assert.equal(byId('milestoneCheckList').firstElementChild, milestone, 'the milestones are not drawn again for a tick');
  assert.equal(box.closest('.task').classList.contains('done'), true);
  assert.deepEqual(stored('qingribu_taskcheck_v1'), { '2026-08-02': { t1: true }, '2026-08-03': { t2: true } });
  assert.equal(text('todayCount'), '1');
  assert.equal(text('weekStat'), '本周完成 1/42 项 · 1 天有打卡');
  assert.equal(byId('streakBox').textContent, '🔥 连续打卡 2 天');

  click(box);
  assert.equal(box.closest('.task').classList.contains('done'), false);
  assert.deepEqual(AppState.taskCheck['2026-08-03'], { t2: false });
  assert.equal(text('todayCount'), '0');
  assert.equal(text('weekStat'), '本周完成 0/42 项 · 1 天有打卡');
  assert.deepEqual(cells()[0], { classes: 'wd-cell done-day today', weekday: '一', day: '8.3', fill: '0%', pct: '0%' });
  assert.equal(byId('streakBox').textContent, '🔥 连续打卡 2 天');
});

test('entries of a deleted task keep the day a check-in day but never count as done', () => {
  setUp({ today: at(8, 5), taskCheck: { '2026-08-04': { gone: true, t1: false } } });
  assert.equal(text('weekStat'), '本周完成 0/42 项 · 1 天有打卡');
  const [, tuesday, wednesday] = cells();
  assert.deepEqual(tuesday, { classes: 'wd-cell done-day', weekday: '二', day: '8.4', fill: '0%', pct: '0%' });
  assert.equal(wednesday.pct, '未打卡');
  assert.equal(wednesday.classes, 'wd-cell today');
});

// A check-in on each of the `days` days up to the day of `instant`, dated by the calendar.
function everyDayBack(instant, days) {
  const map = {};
  for (let i = 0; i < days; i += 1) map[formatDate(addDays(new Date(instant), -i))] = { t1: true };
  return map;
}

test('streak: from today when today has a check-in, else from yesterday', async (t) => {
  const cases = [
    ['nothing at all', at(8, 5), {}, 0],
    ['today only', at(8, 5), { '2026-08-05': { t1: true } }, 1],
    ['yesterday and the day before', at(8, 5), { '2026-08-04': { t1: true }, '2026-08-03': { t2: false } }, 2],
    ['an empty map today does not count', at(8, 5), { '2026-08-05': {}, '2026-08-04': { t1: true } }, 1],
    ['a gap ends it', at(8, 5), { '2026-08-05': { t1: true }, '2026-08-04': { t1: true }, '2026-08-02': { t1: true } }, 2],
    ['across the month end', at(8, 1), { '2026-08-01': { t1: true }, '2026-07-31': { t1: true }, '2026-07-30': { x: 1 } }, 3],
    ['two days ago only', at(8, 5), { '2026-08-03': { t1: true } }, 0],
    ['across the year end', at(1, 1), { '2026-01-01': { t1: true }, '2025-12-31': { t1: true }, '2025-12-30': { t1: true } }, 3],
    ['back over a leap day', new Date(2028, 2, 1).getTime(), { '2028-03-01': { t1: true }, '2028-02-29': { t1: true }, '2028-02-28': { t1: true } }, 3],
    ['no leap day in 2027', new Date(2027, 2, 1).getTime(), { '2027-03-01': { t1: true }, '2027-02-28': { t1: true }, '2027-02-29': { t1: true } }, 2],
    ['four unbroken years', at(8, 5), everyDayBack(at(8, 5), 1500), 1500],
  ];
  for (const [name, today, taskCheck, streak] of cases) {
    await t.test(name, () => {
      assert.equal(streakDays(taskCheck, new Date(today)), streak);
      setUp({ today, taskCheck });
      const suffix = streak === 0 ? '（今天还没打卡哦）' : '';
      assert.equal(byId('streakBox').innerHTML, `🔥 连续打卡 <b>${streak}</b> 天${suffix}`);
    });
  }
});

test('the streak kept from one drawing to the next follows every change of the check-ins', () => {
  // Ten days up to yesterday (2026-08-04), a gap on 07-25, and ten more before it.
  const run = (from, days) => Object.fromEntries(Array.from({ length: days }, (_, i) => [formatDate(new Date(2026, 6, from + i)), { t1: true }]));
  setUp({ today: at(8, 5), taskCheck: { ...run(15, 10), ...run(26, 10) } });
  const shown = () => Number(byId('streakBox').querySelector('b').textContent);
  const steps = [
    ['drawn', () => {}, 10],
    ['today ticked', () => click(byId('taskList').querySelector('input[data-task="t1"]')), 11],
    ['today unticked: still a check-in day', () => click(byId('taskList').querySelector('input[data-task="t1"]')), 11],
    ['today reset', () => click(byId('resetTodayBtn')), 10],
    ['the gap filled by a list drawn before midnight', () => { tickTask('t2', true, '2026-07-25'); renderCheck(); }, 21],
    ['a day of the run removed by another writer', () => { update('taskCheck', (check) => { delete check['2026-07-30']; }); renderCheck(); }, 5],
    ['the records replaced', () => { AppState.taskCheck = run(20, 16); renderCheck(); }, 16],
    ['the next day', () => { setClock(() => at(8, 6)); renderCheck(); }, 0],
  ];
  for (const [what, step, streak] of steps) {
    step();
    assert.equal(shown(), streak, what);
    assert.equal(streakDays(AppState.taskCheck, now()), streak, what);
  }
});

test('reset today removes only today, stores the map, and the streak then counts from yesterday', () => {
  setUp({ today: at(8, 4), taskCheck: { '2026-08-04': { t1: true, t2: true }, '2026-08-03': { t1: true } } });
  assert.equal(byId('streakBox').textContent, '🔥 连续打卡 2 天');
  click(byId('resetTodayBtn'));
  assert.deepEqual(stored('qingribu_taskcheck_v1'), { '2026-08-03': { t1: true } });
  assert.equal(byId('streakBox').textContent, '🔥 连续打卡 1 天');
  assert.equal(cells()[1].pct, '未打卡');
  assert.equal(byId('taskList').querySelectorAll('input:checked').length, 0);
  assert.equal(text('todayCount'), '0');
  // Nothing to delete: the map is still written.
  assert.deepEqual(keysWrittenBy(() => click(byId('resetTodayBtn'))), ['qingribu_taskcheck_v1']);
  assert.deepEqual(stored('qingribu_taskcheck_v1'), { '2026-08-03': { t1: true } });
});

const ODD_NAMES = [
  { date: '2026-08-07', name: '读完<西游记> & "三国"' },
  { date: '2026-08-01', name: "it's <b>bold</b>" },
  { date: '2026-08-01', name: '学会游泳' },
  { date: '', name: '无日期' },
];

test('milestone toggle: the key read back is the stored key, a bare-date entry goes, false stays', () => {
  setUp({ milestones: ODD_NAMES, milestoneDone: { '2026-08-01': true, '2026-08-01||学会游泳': true } });
  const list = () => [...byId('milestoneCheckList').querySelectorAll('.milestone')];
  // Not done before done, then by date, ties in list order.
  assert.deepEqual(list().map((m) => m.querySelector('.m-name').textContent),
    ['无日期', "it's <b>bold</b>", '读完<西游记> & "三国"', '学会游泳']);
  assert.deepEqual(list().map((m) => m.querySelector('button').textContent), ['标记达成', '标记达成', '标记达成', '✅ 已达成']);
  assert.equal(list()[2].querySelector('.m-date').textContent, '08-07');

  const button = (name) => list().find((m) => m.querySelector('.m-name').textContent === name).querySelector('button');
  assert.equal(button('读完<西游记> & "三国"').getAttribute('data-milestone'), '2026-08-07||读完<西游记> & "三国"');

  click(button("it's <b>bold</b>"));
  assert.deepEqual(stored('qingribu_milestone_v1'), { '2026-08-01||学会游泳': true, "2026-08-01||it's <b>bold</b>": true });
  assert.equal(button("it's <b>bold</b>").className, 'btn small soft');

  click(button('学会游泳'));
  click(button('读完<西游记> & "三国"'));
  assert.deepEqual(AppState.milestoneDone, {
    '2026-08-01||学会游泳': false,
    "2026-08-01||it's <b>bold</b>": true,
    '2026-08-07||读完<西游记> & "三国"': true,
  });
  // A future milestone marked here shows in the Today view as done and still not due.
  renderToday();
  const today = [...byId('milestoneList').querySelectorAll('.milestone')];
  const future = today.find((m) => m.textContent.includes('西游记'));
  assert.equal(future.querySelector('.m-name').textContent, '✅ 读完<西游记> & "三国"');
  assert.match(future.textContent, /未到期$/);
  assert.equal(future.querySelector('button'), null);
});

test('elements without a non-empty data-milestone of their own do nothing', () => {
  setUp({ milestones: ODD_NAMES });
  byId('milestoneCheckList').insertAdjacentHTML('beforeend', '<div data-milestone="x||y"><span id="inner">in</span></div><b id="empty" data-milestone=""></b>');
  click(byId('inner'));
  click(byId('empty'));
  assert.equal(localStorage.getItem('qingribu_milestone_v1'), null);
  assert.deepEqual(AppState.milestoneDone, {});
});

test('odd records: the views draw and ticking writes into the maps that loading repaired', () => {
  const { taskCheck, milestoneDone } = repairRecords({ taskCheck: 'junk', milestoneDone: [] });
  setUp({
    tasks: [null, 'x', { id: 5, name: 7, target: null, emoji: {} }, { name: '无编号' }],
    taskCheck,
    milestones: [null, { date: 20260801, name: ['a'] }],
    milestoneDone,
  });
  const rows = [...byId('taskList').querySelectorAll('.task')];
  assert.deepEqual(rows.map((r) => r.textContent), ['✅7目标：', '✅无编号目标：']);
  assert.equal(text('weekStat'), '本周完成 0/14 项 · 0 天有打卡');
  const box = rows[0].querySelector('input');
  assert.equal(box.getAttribute('data-task'), '5');
  click(box);
  assert.deepEqual(stored('qingribu_taskcheck_v1'), { '2026-08-03': { 5: true } });
  assert.equal(text('todayCount'), '1');
  click(byId('milestoneCheckList').querySelector('button'));
  assert.deepEqual(stored('qingribu_milestone_v1'), { '20260801||': true });
});

test('a task id such as "__proto__" is stored as an ordinary entry', () => {
  setUp({ tasks: [{ id: '__proto__', name: 'odd' }] });
  const box = byId('taskList').querySelector('input');
  click(box);
  assert.equal(localStorage.getItem('qingribu_taskcheck_v1'), '{"2026-08-03":{"__proto__":true}}');
  assert.equal(text('todayCount'), '1');
});
