// Local midnight with the window open: every view moves to the new day with the header's date,
// and a tick on a list drawn before midnight goes to the day that list shows.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { STORAGE_KEYS } from '../../page/records/keys.js';
import { registerViews } from '../../page/register-views.js';
import { redrawAll, switchTab } from '../../page/shell/views.js';
import { tickClock } from '../../page/header/date-badge.js';
import { wireCheckIn } from '../../page/daily/check-wiring.js';

// 2026-08-07 is a Friday.
const FRIDAY_LATE = new Date(2026, 7, 7, 23, 59, 40).getTime();
const SATURDAY = (seconds) => new Date(2026, 7, 8, 0, 0, seconds).getTime();
let clockMs;

const $ = (selector) => document.querySelector(selector);
const boxes = () => [...document.querySelectorAll('#taskList input[data-task]')];
const storedChecks = () => JSON.parse(localStorage.getItem(STORAGE_KEYS.taskCheck) ?? 'null');

beforeEach(() => {
  installDom();
  localStorage.clear();
  registerViews();
  wireCheckIn();
  clockMs = FRIDAY_LATE;
  setClock(() => clockMs);
  Object.assign(AppState, {
    tasks: [{ id: 't1', name: '晨读', target: '20分钟', emoji: '📖' }, { id: 't2', name: '跳绳', target: '200下', emoji: '🏃' }],
    taskCheck: { '2026-08-07': { t1: true, t2: true } },
    schedule: [
      { time: '08:00-09:00', content: '上学', day: '工作日' },
      { time: '09:00-10:00', content: '游泳', day: '节假日' },
    ],
    alarms: [],
    reading: [],
    readingPlans: [],
    shortTermMilestones: [],
    milestoneDone: {},
    profile: { name: '小明', startDate: '2026-08-01' },
  });
  redrawAll();
});
after(() => setClock(null));

test('at midnight the check-in, its count, the week record and the Today rows move to the new day', () => {
  switchTab('check');
  assert.equal($('#todayCount').textContent, '2');
  assert.match($('#checkDateTag').textContent, /2026-08-07/);
  assert.deepEqual([...document.querySelectorAll('#todaySchedule .slot .txt')].map((e) => e.textContent.trim()), ['📌 上学']);
  clockMs = SATURDAY(0);
  tickClock();
  assert.match($('#checkDateTag').textContent, /2026-08-08/);
  assert.equal($('#todayCount').textContent, '0');
  assert.deepEqual(boxes().map((box) => box.checked), [false, false]);
  // The Today tab, drawn when it is opened, shows the new day's rows.
  switchTab('today');
  assert.deepEqual([...document.querySelectorAll('#todaySchedule .slot .txt')].map((e) => e.textContent.trim()), ['📌 游泳']);
});

// Unticking a stale box at 00:00:22 once stored {"<new day>":{"t2":false}}, which counted as a
// check-in of the new day and lengthened the streak.
test('a tick on a list drawn before midnight acts on the day it shows, and the list moves on', () => {
  switchTab('check');
  clockMs = SATURDAY(22);
  boxes()[1].click();
  assert.deepEqual(storedChecks(), { '2026-08-07': { t1: true, t2: false } });
  assert.match($('#checkDateTag').textContent, /2026-08-08/);
  assert.deepEqual(boxes().map((box) => box.checked), [false, false]);
  assert.equal($('#todayCount').textContent, '0');
});
