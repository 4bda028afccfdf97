import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { setClock } from '../../page/foundation/clock.js';
import { readingProgress } from '../../page/reading/reading-progress.js';
import { entriesByBook, paceWords, planPace, weeklySums } from '../../page/reading/reading-pace.js';
import { plansById } from '../../page/reading/reading-log.js';
import { renderReadingTab } from '../../page/reading/reading-view.js';

const day = (y, m, d) => new Date(y, m - 1, d, 10, 0, 0);
const TODAY = day(2026, 8, 5);
const entries = (bookId, dates, amount) => dates.map((date) => ({ bookId, date, amount }));
const run = (from, count, step = 1) => Array.from({ length: count }, (_, i) => `2026-08-${String(from + i * step).padStart(2, '0')}`);

function paceOf(plan, log, today = TODAY) {
  const { progress } = readingProgress(plan, log);
  return planPace(plan, progress, entriesByBook(log).get(plan.id) ?? [], today);
}

describe('pace against the plan', () => {
  const cases = [
    {
      what: 'pages, ahead: 5 days of 12 against 10 a day',
      plan: { id: 'b', mode: 'pages', daily: 10, total: 300, startDate: '2026-08-01' },
      log: entries('b', run(1, 5), 12),
      want: { days: 5, expected: 50, read: 60, words: '提前 10 页' },
    },
    {
      what: 'chapters, behind: every other day 2 against 2 a day',
      plan: { id: 'b', mode: 'chapters', daily: 2, total: 100, startDate: '2026-08-01' },
      log: entries('b', run(1, 3, 2), 2),
      want: { days: 5, expected: 10, read: 6, words: '落后 4 章' },
    },
    {
      what: 'started late: the plan counts from its start date, the first entry came three days after',
      plan: { id: 'b', mode: 'pages', daily: 10, total: 300, startDate: '2026-08-01' },
      log: entries('b', run(4, 2), 10),
      want: { days: 5, expected: 50, read: 20, words: '落后 30 页' },
    },
    {
      what: 'a start date still to come: not started, whatever was read before it counts on its day',
      plan: { id: 'b', mode: 'pages', daily: 10, total: 300, startDate: '2026-08-10' },
      log: entries('b', ['2026-08-04'], 5),
      want: { days: 0, expected: 0, read: 5, words: '还没开始' },
    },
    {
      what: 'finished: weighed on its finish day, the pace stops at the total, later entries are left out',
      plan: { id: 'b', mode: 'pages', daily: 15, total: -150, startDate: '2026-07-20', finishDate: '2026-07-29' },
      log: [...entries('b', ['2026-07-20', '2026-07-22', '2026-07-25', '2026-07-29'], 40), ...entries('b', ['2026-08-02'], 9)],
      want: { days: 10, expected: 150, read: 160, words: '提前 10 页' },
    },
    {
      what: 'no start date: from the first entry; no daily amount: nothing to weigh against',
      plan: { id: 'b', mode: 'pages', daily: 0, total: 300 },
      log: entries('b', ['2026-08-03', '2026-08-05'], 7),
      want: { days: 3, expected: null, read: 14, words: '没有每日目标' },
    },
    {
      what: 'on pace exactly, an entry without a date counted too',
      plan: { id: 'b', mode: 'time', daily: 30, total: 0, startDate: '2026-08-04' },
      log: [...entries('b', ['2026-08-04'], 30), { bookId: 'b', date: '', amount: 30 }],
      want: { days: 2, expected: 60, read: 60, words: '正好跟上计划' },
    },
  ];
  for (const c of cases) {
    test(c.what, () => {
      const pace = paceOf(c.plan, c.log);
      assert.deepEqual({ days: pace.days, expected: pace.expected, read: pace.read, words: paceWords(pace, c.plan.mode) }, c.want);
    });
  }

  test('the line: amount read by each day with entries, from the start day on', () => {
    const pace = paceOf({ id: 'b', daily: 10, startDate: '2026-08-02' }, [
      ...entries('b', ['2026-08-04', '2026-08-02', '2026-08-04', '2026-08-01'], 5),
      ...entries('x', ['2026-08-03'], 99),
    ]);
    assert.deepEqual(pace.points, [[0, 10], [2, 20]]);
  });

  test('a plan with neither start date nor entries has no line', () => {
    assert.equal(paceOf({ id: 'b', daily: 10 }, []), null);
  });
});

describe('weekly sums', () => {
  // Wednesday 2027-01-06: the eight weeks run from Monday 2026-11-16 to Sunday 2027-01-10.
  const TODAY_NEW_YEAR = day(2027, 1, 6);
  const plans = plansById([{ id: 'p', mode: 'pages' }, { id: 'c', mode: 'chapters' }]);
  const log = [
    { bookId: 'p', date: '2026-11-15', amount: 100 }, // the Sunday before the first week
    { bookId: 'p', date: '2026-11-16', amount: 1 },
    { bookId: 'p', date: '2026-12-31', amount: 10 },
    { bookId: 'p', date: '2027-01-01', amount: 20 },
    { bookId: 'c', date: '2027-01-03', amount: 2 },
    { bookId: 'p', date: '2027-01-04', amount: 5 },
    { bookId: 'p', date: '2027-01-10', amount: 3 },
    { bookId: 'p', date: '2027-01-11', amount: 100 }, // next week
    { bookId: 'gone', date: '2027-01-05', amount: 100 }, // a book no plan knows
    { bookId: 'p', date: 'soon', amount: 100 },
  ];

  test('a week across the year end holds both years\' days; only units that were read are charted', () => {
    const { weeks, units } = weeklySums(log, plans, TODAY_NEW_YEAR);
    assert.deepEqual(weeks.map((w) => w.monday), ['2026-11-16', '2026-11-23', '2026-11-30', '2026-12-07', '2026-12-14', '2026-12-21', '2026-12-28', '2027-01-04']);
    assert.deepEqual(weeks.map((w) => w.sums.pages), [1, 0, 0, 0, 0, 0, 30, 8]);
    assert.deepEqual(weeks.map((w) => w.sums.chapters), [0, 0, 0, 0, 0, 0, 2, 0]);
    assert.deepEqual(units, ['pages', 'chapters']);
  });

  test('on a Sunday and on a Monday the last week is the current one', () => {
    assert.equal(weeklySums([], plans, day(2027, 1, 10)).weeks.at(-1).monday, '2027-01-04');
    assert.equal(weeklySums([], plans, day(2027, 1, 11)).weeks.at(-1).monday, '2027-01-11');
  });
});

test('the reading tab draws a line with its words per plan in progress, and the bars with a table for screen readers', () => {
  installDom();
  setClock(() => TODAY.getTime());
  Object.assign(AppState, {
    readingPlans: [
      { id: 'b1', name: '西游记<i>', mode: 'pages', daily: 10, total: 300, startDate: '2026-08-01' },
      { id: 'b2', name: '三国', mode: 'chapters', daily: 2, total: 4, startDate: '2026-08-01' },
      { id: 'b3', name: '没开始', mode: 'pages', daily: 10, total: 100 },
    ],
    reading: [...entries('b1', run(1, 5), 12), ...entries('b2', ['2026-08-02', '2026-08-03'], 2)],
  });
  renderReadingTab();
  const items = [...document.querySelectorAll('#readingPace .pace-item')];
  assert.deepEqual(items.map((item) => item.querySelector('.pace-name').textContent), ['西游记<i>']);
  assert.equal(items[0].querySelector('.pace-words').textContent, '提前 10 页');
  assert.equal(items[0].querySelector('svg').getAttribute('aria-label'), '《西游记<i>》2026-08-01 至 2026-08-05：已读 60 页，按计划应读 50 页，提前 10 页');
  const table = document.querySelector('#readingWeeks table.sr-only');
  assert.equal(table.querySelector('caption').textContent, '最近八周每周阅读量（页）');
  assert.deepEqual([...table.querySelectorAll('tbody tr')].at(-1).textContent, '8.3 起的一周36 页');
  assert.equal(document.querySelectorAll('#readingWeeks figure').length, 2, 'pages and chapters apart');
  assert.equal(document.querySelector('#readingWeeks svg').getAttribute('aria-hidden'), 'true');
});
