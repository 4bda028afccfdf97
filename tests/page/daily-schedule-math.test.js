import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { categoryColor, categoryShares, summaryShares } from '../../page/foundation/schedule-math.js';
import { clockMinutes, joinRange, normalClock, rangeMinutes } from '../../page/foundation/dates.js';
import { dayFilterMatches, repeatForDay } from '../../page/foundation/day-rules.js';
import { categorySummary } from '../../page/settings/category-summary.js';

// Minutes per category of the settings summary, only the non-zero ones.
function summaryMinutes(schedule) {
  return Object.fromEntries(summaryShares(schedule).filter((s) => s.minutes > 0).map((s) => [s.id, s.minutes]));
}

// One reading of clock times for the scheduler, the bell, the shares and the editors: what a child
// can type is normalised, the rest refused.
test('a clock time is read the same way everywhere', () => {
  const cases = [
    ['07:30', 450], ['7:30', 450], [' 08:05 ', 485], ['00:00', 0], ['23:59', 1439], ['7:5', 425],
    ['\uFF19:\uFF10\uFF10', 540], ['\uFF10\uFF17\uFF1A\uFF13\uFF10', 450], ['\u200E07:30\u200F', 450], ['07 : 30', 450],
    ['24:00', null], ['7:60', null], ['99:99', null], ['123:00', null], ['08:00:00', null], ['08.00', null],
    ['07-30', null], ['', null], ['ab:cd', null], [null, null], [undefined, null], [730, null], [{}, null],
  ];
  for (const [input, expected] of cases) {
    assert.equal(clockMinutes(input), expected, JSON.stringify(input));
    assert.equal(normalClock(input), expected === null ? null : `${String(Math.floor(expected / 60)).padStart(2, '0')}:${String(expected % 60).padStart(2, '0')}`);
  }
});

// The picker writes what the arithmetic reads: an end before the start runs past midnight, equal
// ends are refused by the one and would be a whole day to the other.
test('ranges: duration, a slot past midnight, null for anything unreadable; the picker agrees', () => {
  const cases = [
    ['08:00-09:30', 90], ['23:00-07:00', 480], ['08:00-08:00', 1440], ['7:30-8:00', 30], [' 08:00 - 09:00 ', 60],
    ['21:00', null], ['', null], [undefined, null], [null, null], ['08:00-09:00-10:00', null], ['08:00-9', null],
    ['上午08:00-09:00', null], [800, null],
  ];
  for (const [input, expected] of cases) assert.equal(rangeMinutes(input), expected, JSON.stringify(input));
  const joins = [['23:00', '07:00', '23:00-07:00'], ['08:00', '08:00', null], ['08:00', '', '08:00'], ['', '09:00', '-09:00'], ['', '', '']];
  for (const [start, end, time] of joins) {
    assert.equal(joinRange(start, end), time, `${start}|${end}`);
    if (time && start && end) assert.equal(rangeMinutes(time), 480);
  }
});

// Each row: the schedule, the header shares, and the settings summary's minutes. Rows without a
// readable range count in neither.
const SHARES = [
  ['single time', [{ time: '21:00', type: '学习' }], [], {}],
  ['empty type', [{ time: '08:00-09:00', type: '' }, { time: '09:00-10:00' }],
    [{ id: '休息', minutes: 120, share: 100 }], {}],
  ['type outside the table',
    [{ time: '08:00-09:00', type: '学习' }, { time: '09:00-10:00', type: '画画' }],
    [{ id: '学习', minutes: 60, share: 50 }, { id: '画画', minutes: 60, share: 50 }], { 学习: 60 }],
  ['past midnight', [{ time: '23:00-07:00', type: '休息' }], [{ id: '休息', minutes: 480, share: 100 }], { 休息: 480 }],
  ['equal start and end', [{ time: '08:00-08:00', type: '运动' }], [{ id: '运动', minutes: 1440, share: 100 }], { 运动: 1440 }],
  ['one-digit hour', [{ time: '7:30-8:00', type: '学习' }], [{ id: '学习', minutes: 30, share: 100 }], { 学习: 30 }],
  ['three pieces', [{ time: '08:00-09:00-10:00', type: '运动' }], [], {}],
  ['one unreadable row among readable ones',
    [{ time: '08:00-09:00', type: '学习' }, { time: '08:00-9', type: '运动' }],
    [{ id: '学习', minutes: 60, share: 100 }], { 学习: 60 }],
  ['unreadable prefix', [{ time: '上午08:00-09:00', type: '娱乐' }, { time: '10:00-11:00', type: '学习' }],
    [{ id: '学习', minutes: 60, share: 100 }], { 学习: 60 }],
  ['full-width digits', [{ time: '\uFF10\uFF18:00-09:00', type: '学习' }], [{ id: '学习', minutes: 60, share: 100 }], { 学习: 60 }],
];

test('header shares and settings summary count the same rows', async (t) => {
  for (const [name, schedule, shares, summary] of SHARES) {
    await t.test(name, () => {
      assert.deepEqual(categoryShares(schedule), shares);
      assert.deepEqual(summaryMinutes(schedule), summary);
    });
  }
});

test('shares round halves up, one by one, in order of first appearance', () => {
  const schedule = [
    { time: '09:00-09:33', type: '运动' },
    { time: '08:00-08:07', type: '学习' },
    { time: '10:00-10:00', type: '' },
  ];
  // 33 and 7 of 40 minutes: the halves 82.5 and 17.5 round up (the whole-day row would dilute them).
  assert.deepEqual(categoryShares(schedule.slice(0, 2)), [
    { id: '运动', minutes: 33, share: 83 },
    { id: '学习', minutes: 7, share: 18 },
  ]);
  assert.deepEqual(summaryShares(schedule).map((s) => s.share), [18, 83, 0, 0]);
  assert.deepEqual(categoryShares(schedule).map((s) => s.id), ['运动', '学习', '休息']);
});

test('odd records never break the arithmetic', () => {
  const schedule = [null, 'text', 7, [], { time: 800, type: 5 }, { time: ['08:00-09:00'] }, { time: '08:00-09:00', type: 5 }];
  assert.deepEqual(categoryShares(schedule), [{ id: '5', minutes: 60, share: 100 }]);
  assert.deepEqual(summaryMinutes(schedule), {});
  for (const value of [null, undefined, {}, 'x']) {
    assert.deepEqual(categoryShares(value), []);
    assert.deepEqual(summaryMinutes(value), {});
  }
});

test('category colours come from the table, anything else takes the fallback', () => {
  const cases = [['学习', '#1d4ed8'], ['运动', '#065f46'], ['娱乐', '#155e75'], ['休息', '#6d28d9'],
    ['', '#94a3b8'], [undefined, '#94a3b8'], ['画画', '#94a3b8'], [5, '#94a3b8']];
  for (const [id, colour] of cases) assert.equal(categoryColor(id), colour, String(id));
});

test('day filters by weekday, and the reminder repeat derived from them', () => {
  // 2026-08-03 is a Monday; index 0..6 = Monday..Sunday.
  const week = [3, 4, 5, 6, 7, 8, 9].map((d) => new Date(2026, 7, d, 12));
  const cases = [
    ['每天', [1, 1, 1, 1, 1, 1, 1], 'daily'],
    ['', [1, 1, 1, 1, 1, 1, 1], 'daily'],
    [undefined, [1, 1, 1, 1, 1, 1, 1], 'daily'],
    ['工作日', [1, 1, 1, 1, 1, 0, 0], 'weekday'],
    ['节假日', [0, 0, 0, 0, 0, 1, 1], 'weekend'],
    ['周三', [1, 1, 1, 1, 1, 1, 1], 'daily'],
    [3, [1, 1, 1, 1, 1, 1, 1], 'daily'],
  ];
  for (const [day, expected, repeat] of cases) {
    assert.deepEqual(week.map((date) => Number(dayFilterMatches(day, date))), expected, String(day));
    assert.equal(repeatForDay(day), repeat);
  }
});

test('categorySummary: segments only above 0 %, a chip for every category', () => {
  installDom({ html: '<div id="box"></div>' });
  const box = document.getElementById('box');
  box.innerHTML = categorySummary([{ time: '08:00-09:00', type: '学习' }, { time: '09:00-12:00', type: '休息' }]);
  const segs = [...box.querySelectorAll('.cat-summary > .cat-bar > .cat-seg')];
  assert.deepEqual(segs.map((s) => [s.style.width, s.title]), [['25%', '学习 25%'], ['75%', '休息 75%']]);
  assert.equal(segs[0].style.backgroundColor, 'rgb(29, 78, 216)');
  const chips = [...box.querySelectorAll('.cat-legend > .cat-chip')];
  assert.deepEqual(chips.map((c) => c.textContent), ['学习 25%', '运动 0%', '娱乐 0%', '休息 75%']);
  assert.equal(chips[3].querySelector('i.cat-chip-dot').style.backgroundColor, 'rgb(109, 40, 217)');

  box.innerHTML = categorySummary([{ time: '21:00', type: '学习' }]);
  assert.equal(box.querySelectorAll('.cat-seg').length, 0);
  assert.deepEqual([...box.querySelectorAll('.cat-chip')].map((c) => c.textContent), ['学习 0%', '运动 0%', '娱乐 0%', '休息 0%']);
});
