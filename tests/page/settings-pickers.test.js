// The pickers' and the row drag's rules that need no real pointer: placement, time ranges, what a
// choice or confirmation writes into the draft, and the rebuild of the schedule from the rows.
import { test, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { $, $$, openSettings, stored } from './helpers/settings-page.js';
import { setClock } from '../../page/foundation/clock.js';
import { getDraft } from '../../page/records/draft.js';
import { placePanel } from '../../page/settings/pickers/placement.js';
import { joinRange, splitRange } from '../../page/foundation/dates.js';
import { dayPanel, iconPanel, repeatPanel, timeRangePanel, alarmTimePanel } from '../../page/settings/pickers/panels.js';
import { dropSide, edgeScrollStep, passedThreshold } from '../../page/settings/drop-position.js';
import { rebuildScheduleFromDOM } from '../../page/settings/rebuild-schedule.js';

setClock(() => new Date(2026, 7, 3, 9, 0).getTime());
after(() => setClock(null));

const RECORDS = {
  schedule: [
    { time: '08:00-09:00', content: '晨读', emoji: '📖', type: '学习' },
    { time: '21:00', content: '睡觉', emoji: '🛌', type: '休息', day: '工作日' },
    { time: '09:00-10:00', content: '跳绳', emoji: '🤸', type: '运动' },
  ],
  alarms: [
    { time: '21:00', content: '睡觉', enabled: true, repeat: 'daily' },
    { time: '07:00', content: '起床', enabled: true, repeat: 'weekday' },
  ],
};

let alerts;
let logs;
beforeEach((t) => {
  openSettings(RECORDS);
  alerts = [];
  logs = [];
  window.alert = (message) => alerts.push(message);
  t.mock.method(console, 'log', (...args) => logs.push(args.join(' ')));
});

test('placement: under the anchor, 8 px inside the window, flipped above near the bottom', () => {
  const viewport = { width: 1024, height: 720 };
  const panel = { width: 280, height: 200 };
  const anchor = (left, top) => ({ left, top, bottom: top + 34 });
  const cases = [
    ['room below', anchor(100, 100), { left: 100, top: 140 }],
    ['right edge', anchor(900, 100), { left: 736, top: 140 }],
    ['left of the window', anchor(-20, 100), { left: 8, top: 140 }],
    ['near the bottom', anchor(100, 600), { left: 100, top: 394 }],
    ['no room either side', anchor(100, 150), { left: 100, top: 190 }],
  ];
  for (const [name, rect, expected] of cases) assert.deepEqual(placePanel(rect, panel, viewport), expected, name);
  // A panel taller than the room above its anchor stays inside the window's top edge.
  assert.deepEqual(placePanel(anchor(40, 200), { width: 280, height: 300 }, { width: 360, height: 480 }), { left: 40, top: 8 });
});

test('time ranges: split for the inputs, joined on confirmation', () => {
  const splits = [['07:30-08:00', '07:30', '08:00'], ['21:00', '21:00', ''], ['', '', ''], ['-09:00', '', '09:00']];
  for (const [time, start, end] of splits) assert.deepEqual(splitRange(time), { start, end }, time);
  const joins = [
    ['', '09:00', '-09:00'],
    ['', '', ''],
    ['08:00', '', '08:00'],
    ['08:00', '08:30', '08:00-08:30'],
    ['08:00', '08:00', null],
    ['23:00', '07:00', '23:00-07:00'],
  ];
  for (const [start, end, time] of joins) assert.equal(joinRange(start, end), time, `${start}|${end}`);
});

test('icon and day choices write the owner entry, close the picker and redraw', async (t) => {
  const cases = [
    { opener: '#setSchedule .sched-row:nth-child(2) .icon-pick', panel: iconPanel, option: ['.icon-opt', 'emoji'], check: () => getDraft().schedule[1].emoji, value: '🏊' },
    { opener: '#setSchedule .sched-row:nth-child(2) .day-pick-btn', panel: dayPanel, option: ['.day-opt', 'day'], check: () => getDraft().schedule[1].day, value: '节假日' },
  ];
  for (const { opener, panel, option, check, value } of cases) {
    await t.test(panel.id, () => {
      $(opener).click();
      assert.equal(panel.owner, 1);
      assert.ok(panel.isOpen());
      // jsdom's selectors miss emoji in attribute values, so the option is found by its data.
      const [selector, key] = option;
      [...panel.element.querySelectorAll(selector)].find((b) => b.dataset[key] === value).click();
      assert.equal(check(), value);
      assert.equal(panel.isOpen(), false);
      assert.equal(panel.owner, null);
      assert.equal($('#setSchedule .sched-row:nth-child(2) .icon-pick').textContent, getDraft().schedule[1].emoji);
      assert.equal($('#setSchedule .sched-row:nth-child(2) .day-pick-btn').title, getDraft().schedule[1].day);
    });
  }
  assert.equal($$('#dayFloat').length, 1, 'one panel, made at start-up');
  assert.equal(document.body.lastElementChild.id, 'alarmRepeatFloat');
});

test('the day picker marks the current day; a click elsewhere closes it', () => {
  $('#setSchedule .sched-row:nth-child(2) .day-pick-btn').click();
  assert.deepEqual($$('#dayFloat .day-opt.sel').map((b) => b.dataset.day), ['工作日']);
  $('#setSchedule .sched-row:nth-child(1) .day-pick-btn').click();
  assert.deepEqual($$('#dayFloat .day-opt.sel').map((b) => b.dataset.day), ['每天'], 'absent counts as every day');
  $('#setTasks').click();
  assert.equal(dayPanel.isOpen(), false);
});

test('a choice whose owner names no draft entry changes nothing and still closes', () => {
  $('#setSchedule .sched-row:nth-child(3) .icon-pick').click();
  getDraft().schedule.pop();
  iconPanel.element.querySelector('.icon-opt').click();
  assert.deepEqual(getDraft().schedule.map((e) => e.emoji), ['📖', '🛌']);
  assert.equal(iconPanel.isOpen(), false);
});

test('time-range picker: opens on the entry, refuses an empty slot, takes one past midnight, writes the field as an edit', () => {
  const field = () => $('#setSchedule .sched-row:nth-child(1) .s-time');
  field().click();
  const start = $('#timePickFloat .tp-start');
  const end = $('#timePickFloat .tp-end');
  assert.deepEqual([start.value, end.value], ['08:00', '09:00']);
  assert.equal(document.activeElement, start);
  end.value = '08:00';
  $('#timePickFloat .tp-ok').click();
  assert.deepEqual(alerts, ['结束时间不能等于开始时间']);
  assert.ok(timeRangePanel.isOpen());
  end.value = '08:30';
  $('#timePickFloat .tp-ok').click();
  assert.equal(field().value, '08:00-08:30');
  assert.equal(getDraft().schedule[0].time, '08:00-08:30');
  assert.equal(timeRangePanel.isOpen(), false);
  assert.match($('#catBadges').textContent, /学习33%/);

  // A later start keeps the end: the slot then runs past midnight.
  $('#setSchedule .sched-row:nth-child(3) .s-time').click();
  $('#timePickFloat .tp-start').value = '22:30';
  $('#timePickFloat .tp-ok').click();
  assert.equal(getDraft().schedule[2].time, '22:30-10:00');
});

test('reminder time picker: an empty time is refused; a new time and then a repeat are both saved', () => {
  const row = () => $$('#setAlarms .alarm-row')[1]; // displayed second: 21:00, stored first
  row().querySelector('.alarm-time').click();
  assert.equal(alarmTimePanel.owner, 0);
  const input = $('#alarmTimeFloat .at-time');
  assert.equal(input.value, '21:00');
  input.value = '';
  $('#alarmTimeFloat .at-ok').click();
  assert.deepEqual(alerts, ['请选择时间']);
  input.value = '20:30';
  $('#alarmTimeFloat .at-ok').click();
  assert.equal(getDraft().alarms[0].time, '20:30');
  assert.equal(row().querySelector('.alarm-time').value, '20:30', 'not re-sorted until the next drawing');

  row().querySelector('.alarm-repeat-btn').dispatchEvent(new window.PointerEvent('pointerover', { bubbles: true, pointerType: 'mouse' }));
  assert.deepEqual($$('#alarmRepeatFloat .alarm-repeat-opt.sel').map((b) => b.dataset.arepeat), ['daily']);
  $('#alarmRepeatFloat .alarm-repeat-opt[data-arepeat="once"]').click();
  $('#saveSettings').click();
  assert.deepEqual(stored('alarms')[0], { time: '20:30', content: '睡觉', enabled: true, repeat: 'once' });
});

test('drag geometry: the 5 px threshold, before or after by the middle, scrolling near the edges', () => {
  const press = { x: 100, y: 100 };
  const moves = [[104, 104, false], [96, 96, false], [105, 100, true], [100, 95, true]];
  for (const [x, y, passed] of moves) assert.equal(passedThreshold(press, { x, y }), passed, `${x},${y}`);
  const target = { top: 200, height: 40 };
  for (const [y, side] of [[200, 'before'], [220, 'before'], [221, 'after'], [239, 'after']]) assert.equal(dropSide(y, target), side, `y ${y}`);
  const band = { top: 130, bottom: 350 };
  assert.equal(edgeScrollStep(240, band), 0);
  assert.ok(edgeScrollStep(131, band) < 0 && edgeScrollStep(349, band) > 0);
  assert.ok(edgeScrollStep(349, band) > edgeScrollStep(320, band), 'faster deeper into the zone');
});

test('rebuildScheduleFromDOM takes the rows order and their typed fields', () => {
  const rows = $$('#setSchedule .sched-row');
  rows[2].querySelector('.s-content').value = '跳绳 200 个';
  rows[0].before(rows[2]);
  const stale = rows[1].cloneNode(true);
  stale.dataset.idx = '9';
  $('#setSchedule').append(stale);
  rebuildScheduleFromDOM();
  assert.deepEqual(getDraft().schedule.map((e) => e.content), ['跳绳 200 个', '晨读', '睡觉']);
  assert.deepEqual(logs, ['rebuildScheduleFromDOM => 3 rows']);
});

// A picker left open on row 3 while rows moved under it once wrote its choice into whatever row
// then held position 3.
test('an add or a delete closes every open picker, so no choice lands on another row', async (t) => {
  const edits = [
    ['delete the first row', () => $('#setSchedule [data-del="sched"][data-idx="0"]').click()],
    ['add a row', () => $('#addScheduleRow').click()],
  ];
  for (const [name, edit] of edits) {
    await t.test(name, () => {
      openSettings(RECORDS);
      $('#setSchedule .sched-row:nth-child(3) .s-time').click();
      assert.ok(timeRangePanel.isOpen());
      const before = structuredClone(getDraft().schedule);
      edit();
      assert.equal(timeRangePanel.isOpen(), false);
      $('#timePickFloat .tp-start').value = '06:00';
      $('#timePickFloat .tp-ok').click();
      assert.ok(getDraft().schedule.every((entry) => entry.time !== '06:00' && entry.time !== '06:00-10:00'));
      assert.ok(getDraft().schedule.length !== before.length);
    });
  }
});
