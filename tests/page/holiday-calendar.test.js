import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { setClock } from '../../page/foundation/clock.js';
import { currentStreak, dayShares, runFigures, shareLevel, taskAddedOn } from '../../page/daily/holiday-days.js';
import { currentPeriod, recordYears, yearPeriod } from '../../page/daily/holiday-period.js';
import { calendarLayout } from '../../page/daily/holiday-calendar-svg.js';
import { renderCheck } from '../../page/daily/check-view.js';
import { resetCalendarChoice } from '../../page/daily/holiday-calendar-view.js';
import { wireHolidayCalendar } from '../../page/daily/holiday-calendar-wiring.js';
import { tickTask, wireCheckIn } from '../../page/daily/check-wiring.js';

const day = (y, m, d, h = 10) => new Date(y, m - 1, d, h, 0, 0);
// A task made on the settings page at 09:00 on 2026-08-03.
const ADDED = `t${day(2026, 8, 3, 9).getTime()}`;
const TASKS = [
  { id: 'read', name: '阅读' },
  { id: 'math', name: '口算' },
  { id: ADDED, name: '跳绳' },
];
const shares = (days) => days.map(({ date, done, total, level, checkedIn }) => `${date.slice(5)} ${done}/${total} L${level}${checkedIn ? ' ✓' : ''}`);

describe('day shares', () => {
  const CHECK = {
    '2026-08-01': { read: true, math: true },
    '2026-08-02': { [ADDED]: true, read: false },
    '2026-08-03': { read: true },
    '2026-08-04': { read: true, math: true, [ADDED]: true },
    '2026-08-05': { gone: true },
  };
  const cases = [
    {
      what: 'a task added mid-holiday counts from the day it was added, and on a day it was ticked before',
      tasks: TASKS,
      filter: '',
      want: ['08-01 2/2 L4 ✓', '08-02 1/3 L2 ✓', '08-03 1/3 L2 ✓', '08-04 3/3 L4 ✓', '08-05 0/3 L0 ✓', '08-06 0/3 L0'],
    },
    {
      what: 'no tasks: nothing to count, but a day with entries still has a check-in',
      tasks: [],
      filter: '',
      want: ['08-01 0/0 L0 ✓', '08-02 0/0 L0 ✓', '08-03 0/0 L0 ✓', '08-04 0/0 L0 ✓', '08-05 0/0 L0 ✓', '08-06 0/0 L0'],
    },
    {
      what: 'filtered on one task: its own tick, and a check-in only where it has an entry',
      tasks: TASKS,
      filter: 'read',
      want: ['08-01 1/1 L4 ✓', '08-02 0/1 L0 ✓', '08-03 1/1 L4 ✓', '08-04 1/1 L4 ✓', '08-05 0/1 L0', '08-06 0/1 L0'],
    },
    {
      what: 'filtered on the added task: nothing to count before it was added unless it was ticked',
      tasks: TASKS,
      filter: ADDED,
      want: ['08-01 0/0 L0', '08-02 1/1 L4 ✓', '08-03 0/1 L0', '08-04 1/1 L4 ✓', '08-05 0/1 L0', '08-06 0/1 L0'],
    },
    {
      what: 'a filter naming no current task shows all tasks',
      tasks: TASKS.slice(0, 2),
      filter: 'gone',
      want: ['08-01 2/2 L4 ✓', '08-02 0/2 L0 ✓', '08-03 1/2 L2 ✓', '08-04 2/2 L4 ✓', '08-05 0/2 L0 ✓', '08-06 0/2 L0'],
    },
  ];
  for (const c of cases) {
    test(c.what, () => {
      assert.deepEqual(shares(dayShares(c.tasks, CHECK, '2026-08-01', '2026-08-06', c.filter)), c.want);
    });
  }

  test('steps: none, the thirds between, and everything done', () => {
    const table = [[0, 0, 0], [0, 4, 0], [1, 4, 1], [1, 3, 2], [2, 4, 2], [2, 3, 3], [3, 4, 3], [4, 4, 4], [5, 4, 4], [1, 1, 4]];
    assert.deepEqual(table.map(([done, total]) => shareLevel(done, total)), table.map(([, , level]) => level));
  });

  test('ids that are not a settings-page timestamp count on every day', () => {
    assert.deepEqual([{ id: 'hw' }, { id: 't12' }, { id: 42 }, {}, { id: ADDED }].map(taskAddedOn), ['', '', '', '', '2026-08-03']);
  });

  test('the days run through a month end, a year end and a leap day by the calendar', () => {
    const days = dayShares([], {}, '2027-12-30', '2028-01-02');
    assert.deepEqual(days.map((d) => `${d.date} ${d.weekday}`), ['2027-12-30 4', '2027-12-31 5', '2028-01-01 6', '2028-01-02 7']);
    assert.equal(dayShares([], {}, '2028-02-28', '2028-03-01').length, 3);
    assert.deepEqual(dayShares([], {}, 'not a date', '2028-03-01'), []);
  });
});

describe('streak runs', () => {
  const met = (flags, full = '') => [...flags].map((flag, i) => ({ met: flag === 'x', full: full[i] === 'f' }));
  const cases = [
    { flags: '', want: { longest: 0, fullDays: 0 } },
    { flags: 'xx.xxx.x', full: 'f...ff..', want: { longest: 3, fullDays: 3 } },
    { flags: 'xxxx', want: { longest: 4, fullDays: 0 } },
    { flags: '...x', want: { longest: 1, fullDays: 0 } },
  ];
  for (const c of cases) {
    test(`runs of "${c.flags}"`, () => assert.deepEqual(runFigures(met(c.flags, c.full)), c.want));
  }

  test('the current streak: check-ins for all tasks, ticks for one; from yesterday while today has none; across a year end', () => {
    const check = {
      '2026-12-30': { read: true },
      '2026-12-31': { read: false, math: true },
      '2027-01-01': { read: true },
      '2027-01-02': { math: false },
    };
    const table = [
      [day(2027, 1, 2), '', 4],
      [day(2027, 1, 3), '', 4],
      [day(2027, 1, 4), '', 0],
      [day(2027, 1, 2), 'read', 1],
      [day(2027, 1, 1), 'read', 1],
      [day(2026, 12, 31), 'math', 1],
      [day(2027, 1, 2), 'math', 0],
    ];
    assert.deepEqual(table.map(([today, filter]) => currentStreak(check, today, filter)), table.map(([, , want]) => want));
  });
});

describe('period', () => {
  const CHECK = { '2025-07-10': { a: true }, '2025-08-20': { a: true }, '2026-07-01': { a: true }, '2026-08-04': {}, '2026-8-3': { a: true }, junk: {} };
  const TODAY = day(2026, 8, 5);
  const cases = [
    { what: 'from the profile\'s start date', profile: { startDate: '2026-07-15' }, want: { from: '2026-07-15', to: '2026-08-05' } },
    { what: 'at most the last 120 days', profile: { startDate: '2024-01-01' }, want: { from: '2026-04-08', to: '2026-08-05' } },
    { what: 'a start date still to come: from the first check-in', profile: { startDate: '2026-09-01' }, want: { from: '2026-04-08', to: '2026-08-05' } },
    { what: 'no profile: from the first check-in, capped', profile: null, want: { from: '2026-04-08', to: '2026-08-05' } },
    { what: 'no records at all: today alone', profile: null, check: {}, want: { from: '2026-08-05', to: '2026-08-05' } },
  ];
  for (const c of cases) {
    test(c.what, () => assert.deepEqual(currentPeriod(c.profile, c.check ?? CHECK, TODAY), c.want));
  }

  test('years with records, newest first, and a year\'s first to last check-in', () => {
    assert.deepEqual(recordYears(CHECK, TODAY), ['2026', '2025']);
    assert.deepEqual(recordYears({ '2027-01-01': {} }, TODAY), []);
    assert.deepEqual(yearPeriod(CHECK, '2025', TODAY), { from: '2025-07-10', to: '2025-08-20' });
    assert.equal(yearPeriod(CHECK, '2024', TODAY), null);
  });

  test('weeks are columns from the first day\'s Monday; months are named over the week of their first day', () => {
    const layout = calendarLayout(dayShares([], {}, '2026-07-29', '2026-09-02'));
    assert.equal(layout.columns, 6);
    assert.deepEqual(layout.cells.slice(0, 2).map(({ column, row }) => [column, row]), [[0, 2], [0, 3]]);
    assert.deepEqual(layout.months, [{ column: 0, text: '8月' }, { column: 5, text: '9月' }]);
    // The first week names its month when the next name is far enough away.
    assert.deepEqual(calendarLayout(dayShares([], {}, '2026-07-06', '2026-08-02')).months, [{ column: 0, text: '7月' }, { column: 3, text: '8月' }]);
  });
});

describe('the calendar on the check tab', () => {
  beforeEach(() => {
    installDom();
    resetCalendarChoice();
    wireHolidayCalendar(document);
    setClock(() => day(2026, 8, 5).getTime());
    Object.assign(AppState, {
      tasks: [{ id: 'read', name: '<b>阅读</b>' }, { id: 'math', name: '口算' }],
      taskCheck: { '2026-07-31': { read: true }, '2026-08-03': { read: true, math: true }, '2026-08-04': { math: true }, '2026-08-05': { read: true } },
      profile: { name: '小明', startDate: '2026-07-29' },
      shortTermMilestones: [],
      milestoneDone: {},
    });
    renderCheck();
  });

  const cells = () => [...document.querySelectorAll('#calGrid .cal-cell')];
  const focused = () => document.activeElement.getAttribute('data-date');
  const press = (key) => document.activeElement.dispatchEvent(new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));

  test('one cell per day, named with its date and count, today marked and in the Tab order', () => {
    assert.equal(cells().length, 8);
    const byDate = Object.fromEntries(cells().map((cell) => [cell.getAttribute('data-date'), cell]));
    assert.equal(byDate['2026-08-03'].getAttribute('aria-label'), '8月3日 周一 · 2 / 2 项完成');
    assert.equal(byDate['2026-08-04'].getAttribute('aria-label'), '8月4日 周二 · 1 / 2 项完成');
    assert.equal(byDate['2026-08-05'].getAttribute('aria-label'), '8月5日 周三 · 1 / 2 项完成 · 今天');
    assert.deepEqual(byDate['2026-08-03'].classList.value, 'cal-cell cal-l4');
    assert.deepEqual(byDate['2026-08-05'].classList.value, 'cal-cell cal-l2 cal-today');
    assert.deepEqual(cells().filter((c) => c.getAttribute('tabindex') === '0').map((c) => c.getAttribute('data-date')), ['2026-08-05']);
    assert.equal(document.querySelector('#calGrid svg').getAttribute('aria-label'), '打卡日历 2026-07-29 至 2026-08-05（全部任务）');
    assert.deepEqual([...document.querySelectorAll('#calFigures .cal-figure')].map((f) => f.textContent), ['当前连续3 天', '最长连续3 天', '全部完成1 天']);
    // Task names reach the filter as text.
    assert.deepEqual([...document.querySelectorAll('#calFilter option')].map((o) => o.textContent), ['全部任务', '<b>阅读</b>', '口算']);
  });

  test('arrow keys move a day or a week and stay inside the shown days; the Tab order follows', () => {
    document.querySelector('#calGrid .cal-cell[tabindex="0"]').focus();
    const moves = [['ArrowUp', '2026-08-04'], ['ArrowLeft', '2026-07-28'], ['ArrowLeft', '2026-07-28'], ['Home', '2026-07-29'],
      ['ArrowUp', '2026-07-29'], ['ArrowRight', '2026-08-05'], ['ArrowDown', '2026-08-05'], ['ArrowUp', '2026-08-04'], ['End', '2026-08-05']];
    const seen = [];
    for (const [key] of moves) {
      press(key);
      seen.push(focused());
    }
    // ArrowLeft from 08-04 goes a week back, to 07-28, which is before the first shown day: it stays.
    assert.deepEqual(seen, ['2026-08-04', '2026-08-04', '2026-08-04', '2026-07-29', '2026-07-29', '2026-08-05', '2026-08-05', '2026-08-04', '2026-08-05']);
    assert.equal(cells().filter((c) => c.getAttribute('tabindex') === '0').length, 1);
    // A redraw (a tick) keeps the focus on its cell.
    press('ArrowUp');
    renderCheck();
    assert.equal(focused(), '2026-08-04');
    assert.equal(document.querySelector('#calGrid [tabindex="0"]').getAttribute('data-date'), '2026-08-04');
  });

  test('a tick in the task list recolours today\'s cell and its figures in place', () => {
    wireCheckIn(document);
    const today = document.querySelector('[data-date="2026-08-05"]');
    document.querySelector('#taskList input[data-task="math"]').click();
    assert.equal(document.querySelector('[data-date="2026-08-05"]'), today, 'the same cell, not a new drawing');
    assert.equal(today.getAttribute('class'), 'cal-cell cal-l4 cal-today');
    // Its colour is the path of its step, which now holds its outline.
    const outline = `M${Number(today.getAttribute('x')) + 3} ${today.getAttribute('y')}h`;
    const stepOf = () => [0, 1, 2, 3, 4].filter((level) => document.querySelector(`.cal-steps .cal-l${level}`).getAttribute('d').includes(outline));
    assert.deepEqual(stepOf(), [4]);
    assert.equal(today.getAttribute('aria-label'), '8月5日 周三 · 2 / 2 项完成 · 今天');
    assert.match(document.getElementById('calFigures').textContent, /全部完成2 天/);
    tickTask('read', false);
    renderCheck();
    assert.equal(document.querySelector('[data-date="2026-08-05"]').getAttribute('class'), 'cal-cell cal-l2 cal-today');
    assert.deepEqual(stepOf(), [2]);
  });

  test('the filter and the year chooser redraw it; a choice the records no longer offer falls back', () => {
    const filter = document.getElementById('calFilter');
    filter.value = 'math';
    filter.dispatchEvent(new window.Event('change', { bubbles: true }));
    assert.match(document.querySelector('#calGrid svg').getAttribute('aria-label'), /（口算）$/);
    assert.equal(document.querySelector('[data-date="2026-08-04"]').getAttribute('aria-label'), '8月4日 周二 · 1 / 1 项完成');
    assert.equal(document.getElementById('calFigures').textContent, '当前连续2 天最长连续2 天完成这项2 天');
    AppState.tasks = [{ id: 'read', name: '阅读' }];
    renderCheck();
    assert.equal(document.getElementById('calFilter').value, '');
    assert.match(document.querySelector('#calGrid svg').getAttribute('aria-label'), /（全部任务）$/);
  });
});
