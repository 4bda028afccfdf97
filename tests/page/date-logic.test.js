// Date logic at fixed local times. run-in-zones.test.js runs this file again under
// TZ=Asia/Shanghai and TZ=America/Los_Angeles (daylight saving changes 2026-03-08 and 2026-11-01).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { ageInYears, todayString, weekRange, weekdayName } from '../../page/foundation/dates.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft, snapshotDraft } from '../../page/records/draft.js';
import { daysTogether, renderDateBadge, tickClock } from '../../page/header/date-badge.js';
import { subtitleText } from '../../page/header/subtitle.js';

const ZONE = process.env.TZ || 'the machine zone';
const OFFSETS = { 'Asia/Shanghai': [-480, -480], 'America/Los_Angeles': [480, 420] }; // January, July

// A local wall-clock time in this process's zone.
const at = (y, m, d, h = 12, min = 0, s = 0) => new Date(y, m - 1, d, h, min, s).getTime();
const setLocal = (...args) => setClock(() => at(...args));
after(() => setClock(null));

test(`[${ZONE}] the zone asked for is the zone in effect`, () => {
  const expected = OFFSETS[process.env.TZ];
  if (!expected) return;
  assert.deepEqual([new Date(2026, 0, 15).getTimezoneOffset(), new Date(2026, 6, 15).getTimezoneOffset()], expected);
});

test(`[${ZONE}] today, week range and weekday name`, async (t) => {
  const cases = [
    { when: [2026, 8, 30, 12], today: '2026-08-30', monday: '2026-08-24', sunday: '2026-08-30', name: '周日' },
    { when: [2026, 8, 31, 0, 0, 1], today: '2026-08-31', monday: '2026-08-31', sunday: '2026-09-06', name: '周一' },
    { when: [2026, 8, 31, 23, 59, 59], today: '2026-08-31', monday: '2026-08-31', sunday: '2026-09-06', name: '周一' },
    { when: [2026, 12, 31, 9], today: '2026-12-31', monday: '2026-12-28', sunday: '2027-01-03', name: '周四' },
    { when: [2026, 3, 8, 0, 30], today: '2026-03-08', monday: '2026-03-02', sunday: '2026-03-08', name: '周日' },
    { when: [2026, 3, 8, 23, 30], today: '2026-03-08', monday: '2026-03-02', sunday: '2026-03-08', name: '周日' },
    { when: [2026, 3, 9, 0, 30], today: '2026-03-09', monday: '2026-03-09', sunday: '2026-03-15', name: '周一' },
    { when: [2026, 11, 1, 0, 30], today: '2026-11-01', monday: '2026-10-26', sunday: '2026-11-01', name: '周日' },
    { when: [2026, 11, 1, 23, 30], today: '2026-11-01', monday: '2026-10-26', sunday: '2026-11-01', name: '周日' },
    { when: [2026, 11, 2, 0, 0], today: '2026-11-02', monday: '2026-11-02', sunday: '2026-11-08', name: '周一' },
  ];
  for (const { when, today, monday, sunday, name } of cases) {
    await t.test(when.join('-'), () => {
      setLocal(...when);
      assert.equal(todayString(), today);
      assert.deepEqual(weekRange(), { monday, sunday });
      assert.equal(weekdayName(), name);
    });
  }
});

test(`[${ZONE}] age turns on the birthday's own date, at any hour`, async (t) => {
  const cases = [
    { birthday: '2018-08-31', today: [2026, 8, 31], age: 8 },
    { birthday: '2018-09-01', today: [2026, 8, 31], age: 7 },
    { birthday: '2018-08-30', today: [2026, 8, 31], age: 8 },
    { birthday: '2018-12-31', today: [2026, 1, 1], age: 7 },
    { birthday: '2016-02-29', today: [2026, 2, 28], age: 9 },
    { birthday: '2016-02-29', today: [2026, 3, 1], age: 10 },
    { birthday: '2018-03-08', today: [2026, 3, 8], age: 8 },
    { birthday: '2018-11-02', today: [2026, 11, 1], age: 7 },
    { birthday: '', today: [2026, 8, 31], age: '' },
    { birthday: undefined, today: [2026, 8, 31], age: '' },
  ];
  for (const { birthday, today, age } of cases) {
    for (const hour of [0, 12, 23]) {
      await t.test(`${birthday} on ${today.join('-')} ${hour}:30`, () => {
        setLocal(...today, hour, 30);
        assert.equal(ageInYears(birthday), age);
      });
    }
  }
});

test(`[${ZONE}] days-together count runs in local calendar days from the start date`, async (t) => {
  const cases = [
    { start: '2026-08-31', now: [2026, 8, 31, 12], count: 1 },
    { start: '', now: [2026, 8, 31, 12], count: 31 },
    { start: undefined, now: [2026, 8, 1, 12], count: 1 },
    { start: '2026-09-01', now: [2026, 8, 31, 12], count: 0 },
    { start: '2026-09-10', now: [2026, 8, 31, 12], count: -9 },
    { start: '2026-03-01', now: [2026, 3, 8, 23, 30], count: 8 },
    { start: '2026-08-31', now: [2026, 8, 31, 23, 30], count: 1 },
    { start: '2026-08-31', now: [2026, 9, 1, 0, 10], count: 2 },
    { start: '2026-08-31', now: [2026, 8, 31, 0, 10], count: 1 },
    { start: '2026-10-30', now: [2026, 11, 1, 12], count: 3 },
    { start: 'not a date', now: [2026, 8, 31, 12], count: 31 },
  ];
  for (const { start, now, count } of cases) {
    await t.test(`${start} at ${now.join('-')}`, () => assert.equal(daysTogether(start, at(...now)), count));
  }
});

test(`[${ZONE}] date badge text and clock; the draft's start date is not used`, () => {
  installDom({ html: '<div id="dateBadge"></div>' });
  discardDraft();
  AppState.profile = { name: '小明', startDate: '2026-08-01' };
  snapshotDraft().profile.startDate = '2026-08-30';
  setLocal(2026, 8, 31, 9, 5, 7);
  renderDateBadge();
  const badge = document.getElementById('dateBadge');
  assert.equal(badge.textContent, '📅 2026-08-31 周一 · 已陪伴你 31 天 09:05:07');
  assert.equal(badge.querySelector('span#clock.clock').textContent, '09:05:07');
  discardDraft();
  // No start date: the count runs from the first day of use, not from a fixed summer date (a new
  // user once read "已陪伴你 137 天" on the first day).
  const cases = [
    [{}, [], 1],
    [{ '2026-08-20': { t1: true }, 'nonsense': {} }, [], 12],
    [{ '2026-08-20': { t1: true } }, [{ bookId: 'b', date: '2026-08-11', amount: 1 }], 21],
  ];
  for (const profile of [null, { name: '小明', startDate: '' }]) {
    for (const [taskCheck, reading, count] of cases) {
      Object.assign(AppState, { profile, taskCheck, reading });
      renderDateBadge();
      assert.equal(badge.firstChild.textContent, `📅 2026-08-31 周一 · 已陪伴你 ${count} 天 `);
    }
  }
  Object.assign(AppState, { taskCheck: {}, reading: [] });
});

test(`[${ZONE}] before the start day the badge counts the days until it, never below zero`, () => {
  installDom({ html: '<div id="dateBadge"></div>' });
  discardDraft();
  const badge = document.getElementById('dateBadge');
  const cases = [
    // A clock set back to 1970, against a start date in the summer of 2026.
    { startDate: '2026-08-01', now: [1970, 1, 1, 8], text: '📅 1970-01-01 周四 · 距开始还有 20666 天 ' },
    { startDate: '2026-09-01', now: [2026, 8, 31, 23, 59], text: '📅 2026-08-31 周一 · 距开始还有 1 天 ' },
    { startDate: '2026-09-01', now: [2026, 9, 1, 0, 0], text: '📅 2026-09-01 周二 · 已陪伴你 1 天 ' },
  ];
  for (const { startDate, now, text } of cases) {
    AppState.profile = { name: '小明', startDate };
    setLocal(...now);
    renderDateBadge();
    assert.equal(badge.firstChild.textContent, text, `${startDate} at ${now.join('-')}`);
  }
  AppState.profile = null;
});

test(`[${ZONE}] the date badge turns over at local midnight`, async (t) => {
  const cases = [
    { before: [2026, 8, 31, 23, 59, 59], after: [2026, 9, 1, 0, 0, 0], text: '📅 2026-09-01 周二 · 已陪伴你 ' },
    { before: [2026, 3, 7, 23, 59, 59], after: [2026, 3, 8, 0, 0, 0], text: '📅 2026-03-08 周日 · 已陪伴你 ' },
    { before: [2026, 11, 1, 23, 59, 59], after: [2026, 11, 2, 0, 0, 0], text: '📅 2026-11-02 周一 · 已陪伴你 ' },
  ];
  for (const { before, after: next, text } of cases) {
    await t.test(next.slice(0, 3).join('-'), () => {
      installDom({ html: '<div id="dateBadge"></div>' });
      AppState.profile = { startDate: '2026-01-01' };
      setLocal(...before);
      renderDateBadge();
      const badge = document.getElementById('dateBadge');
      const clockBefore = document.getElementById('clock');
      setLocal(...before.slice(0, 5), 59); // a tick within the same day only rewrites the time
      tickClock();
      assert.equal(document.getElementById('clock'), clockBefore);
      setLocal(...next);
      tickClock();
      const count = daysTogether('2026-01-01', at(...next));
      assert.equal(badge.textContent, `${text}${count} 天 00:00:00`);
      assert.equal(document.querySelectorAll('#clock').length, 1);
    });
  }
});

// Each second only the clock's own text changes: a tick or a redraw of the header that rebuilt
// the badge would relay and repaint the whole header every second. The badge's text node and the
// clock's element stay; the clock's text is replaced once for the one new second.
test(`[${ZONE}] a tick and a header redraw keep the badge's nodes and change only the time`, () => {
  installDom({ html: '<div id="dateBadge"></div>' });
  AppState.profile = { startDate: '2026-08-01' };
  setLocal(2026, 8, 31, 9, 5, 7);
  renderDateBadge();
  const badge = document.getElementById('dateBadge');
  const nodes = () => [badge.firstChild, badge.lastChild];
  const before = nodes();
  const changes = [];
  new window.MutationObserver((records) =>
    changes.push(...records.map((r) => `${r.type} ${r.target.id || r.target.nodeName}`)),
  ).observe(badge, {
    subtree: true,
    childList: true,
    characterData: true,
  });
  setLocal(2026, 8, 31, 9, 5, 8);
  tickClock();
  renderDateBadge();
  tickClock();
  assert.deepEqual(nodes(), before);
  assert.equal(badge.lastChild.textContent, '09:05:08');
  return new Promise((resolve) => setTimeout(resolve, 0)).then(() => assert.deepEqual(changes, ['childList clock']));
});

test(`[${ZONE}] subtitle with every profile field`, () => {
  setLocal(2026, 8, 31, 8);
  const profile = { name: '小明', gender: '男', birthday: '2018-08-30', startDate: '2026-08-01', stage: '三年级' };
  assert.equal(subtitleText(profile), '小明 · 男 · 8岁 · 始于2026.08.01 · 三年级');
});
