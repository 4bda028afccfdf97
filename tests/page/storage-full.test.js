// Local storage at jsdom's real quota (5,000,000 code units per origin): a change that cannot be
// stored is told once with a toast, never reads as saved, and the page goes on with it in memory.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { $, commit, openSettings, stored } from './helpers/settings-page.js';
import { fillStorage } from './helpers/fill-storage.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { getDraft } from '../../page/records/draft.js';
import { DRAFT_MEMBERS, STORAGE_KEYS } from '../../page/records/keys.js';
import { replaceMembers, update } from '../../page/records/write.js';
import { resetWriteOutcome } from '../../page/records/write-outcome.js';
import { UNSAVED_MESSAGE, toastUnsavedChanges } from '../../page/shell/unsaved-toast.js';
import { wireCheckIn } from '../../page/daily/check-wiring.js';
import { wireReading } from '../../page/reading/reading-wiring.js';
import { redrawAll, switchTab } from '../../page/shell/views.js';

const TASKS = [{ id: 't1', name: '晨读', target: '20分钟', emoji: '📖' }, { id: 't2', name: '跳绳', target: '200下', emoji: '🏃' }];
const PLANS = [{ id: 'book1', name: '父与子', mode: 'pages', daily: 10, total: 100, startDate: '2026-08-01' }];

// Stores a member as it is in memory.
const storeAgain = (member) => update(member, () => {});
const notices = () => [...document.body.children].filter((el) => el.textContent === UNSAVED_MESSAGE);
const taskBox = (id) => document.querySelector(`#taskList input[data-task="${id}"]`);

function openPage() {
  openSettings({ tasks: TASKS, readingPlans: PLANS });
  wireCheckIn();
  wireReading();
  redrawAll();
}

beforeEach(() => {
  setClock(() => new Date(2026, 7, 3, 9, 0).getTime());
  resetWriteOutcome();
  toastUnsavedChanges();
  openPage();
});
after(() => setClock(null));

test('the filler really reaches the quota: the next write throws, so nothing below is faked', () => {
  fillStorage();
  assert.throws(() => localStorage.setItem('one', 'x'), (error) => error.name === 'QuotaExceededError');
});

test('a tick that cannot be stored: one toast, the tick kept in memory, the page still drawing', () => {
  fillStorage();
  switchTab('check');
  taskBox('t1').click();
  assert.deepEqual(AppState.taskCheck, { '2026-08-03': { t1: true } });
  assert.equal(stored('taskCheck'), undefined);
  assert.equal(notices().length, 1);
  assert.equal($('#todayCount').textContent, '1');

  // Further failing changes of other kinds, in a row: still the one toast.
  taskBox('t2').click();
  assert.equal($('#todayCount').textContent, '2');
  switchTab('read');
  $('#readBook').value = 'book1';
  $('#readAmount').value = '12';
  $('#readDate').value = '2026-08-03';
  $('#readForm').requestSubmit();
  assert.equal(notices().length, 1);
  assert.equal(AppState.reading.length, 1);
  assert.equal($('#readLogList').querySelectorAll('.read-log-item').length, 1);
  assert.equal($('#readingNow .rn-meta').textContent, '12 / 100 页（12%）');

  // Every tab still draws from the records in memory.
  for (const tab of ['today', 'check', 'timer', 'read', 'settings']) switchTab(tab);
  switchTab('today');
  assert.match($('#todayTaskTag').textContent, /2/);
});

test('Save settings and Save profile refused by storage do not read as saved', () => {
  fillStorage();
  switchTab('settings');
  commit($('#pfName'), '小明');
  $('#saveProfile').click();
  assert.equal($('#saveProfile').textContent, '⚠️ 未能保存');
  assert.equal(AppState.profile.name, '小明');
  assert.equal(stored('profile'), undefined);
  $('#saveSettings').click();
  assert.equal($('#saveSettings').textContent, '⚠️ 未能保存');
  assert.equal(notices().length, 1);
  assert.equal($('#subTitle').textContent.includes('小明'), true);
});

// One member too large for the room left: the schedule and milestones of the same save were
// stored while the label said nothing was.
test('Save settings is all or nothing: one member that does not fit leaves every stored member as it was', () => {
  switchTab('settings');
  localStorage.setItem(STORAGE_KEYS.schedule, JSON.stringify([{ time: '08:00-09:00', content: '旧的' }]));
  const draft = getDraft();
  draft.schedule = [{ time: '08:00-09:00', content: '改过的' }];
  draft.shortTermMilestones = [{ date: '2026-09-01', name: '开学' }];
  draft.readingPlans = [...PLANS, { id: 'big', name: '长'.repeat(300_000), mode: 'pages', daily: 1, total: 9 }];
  const release = fillStorage();
  // Room for the small members only.
  for (let i = 0; i < localStorage.length; i += 1) {
    const key = localStorage.key(i);
    if (key.startsWith('fill') && localStorage.getItem(key).length === 100_000) {
      localStorage.removeItem(key);
      break;
    }
  }
  const storedBefore = Object.fromEntries(DRAFT_MEMBERS.map((member) => [member, localStorage.getItem(STORAGE_KEYS[member])]));
  const recordsBefore = structuredClone(AppState.schedule);
  $('#saveSettings').click();
  assert.equal($('#saveSettings').textContent, '⚠️ 未能保存');
  assert.deepEqual(Object.fromEntries(DRAFT_MEMBERS.map((member) => [member, localStorage.getItem(STORAGE_KEYS[member])])), storedBefore);
  assert.deepEqual(AppState.schedule, recordsBefore);
  assert.equal(getDraft().schedule[0].content, '改过的', 'the edits stay in the draft for another try');
  release();
  $('#saveSettings').click();
  assert.equal($('#saveSettings').textContent, '✅ 已保存');
  assert.equal(stored('schedule')[0].content, '改过的');
});

test('once every member that failed is stored again, the next failure tells again', () => {
  // jsdom, like browsers, lets a write of the very text already stored pass, so every write
  // below stores something new.
  const change = (member) => update(member, (value) => [...(Array.isArray(value) ? value : []), { n: 1 }]);
  const release = fillStorage();
  assert.equal(change('tasks'), false);
  assert.equal(change('reading'), false);
  release();
  // Room again: the tasks are stored, but the reading log is still unsaved, so no new toast yet.
  assert.equal(change('tasks'), true);
  let refill = fillStorage();
  assert.equal(change('tasks'), false);
  assert.equal(notices().length, 1);
  refill();
  assert.equal(storeAgain('reading'), true);
  assert.equal(storeAgain('tasks'), true);
  refill = fillStorage();
  assert.equal(change('alarms'), false);
  assert.equal(notices().length, 2);
  refill();
});

test('a write that succeeds never shows the notice, and a full import re-arms it', () => {
  assert.equal(storeAgain('tasks'), true);
  assert.equal(notices().length, 0);
  const release = fillStorage();
  assert.equal(update('tasks', () => [...TASKS, ...TASKS]), false);
  release();
  replaceMembers({ tasks: [] }, ['tasks']);
  fillStorage();
  assert.equal(update('reading', () => [{ bookId: 'book1', date: '2026-08-03', amount: 3 }]), false);
  assert.equal(notices().length, 2);
});
