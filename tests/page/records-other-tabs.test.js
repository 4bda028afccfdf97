// Another tab of the page writes the same storage. Each write here changes what is stored now,
// the other tab's writes come in through the storage event (records, shown view, an open draft
// keeping its edits), Save settings stores only what the user changed, and a change from
// elsewhere is taken all or nothing.
import { test, beforeEach, after, mock } from 'node:test';
import assert from 'node:assert/strict';
import { $, $$, commit, openSettings, stored } from './helpers/settings-page.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { draftHasEdits, getDraft } from '../../page/records/draft.js';
import { applyExternalChange } from '../../page/records/external-change.js';
import { MEMBERS, STORAGE_KEYS } from '../../page/records/keys.js';
import { loadRecords } from '../../page/records/persist.js';
import { changedKeysSince, flushWrites, revisionOf, update, writeLargeLater } from '../../page/records/write.js';
import { mapPatch } from '../../page/records/changed-keys.js';
import { onWritten } from '../../page/records/write-outcome.js';
import { followOtherTabs } from '../../page/shell/follow-other-tabs.js';
import { switchTab } from '../../page/shell/views.js';
import { tickTask, wireCheckIn } from '../../page/daily/check-wiring.js';
import { hasUnsavedSettings } from '../../page/settings/unsaved-edits.js';
import { rebuildScheduleFromDOM } from '../../page/settings/rebuild-schedule.js';
import { redrawSettings } from '../../page/settings/settings-redraw.js';
import { timeRangePanel } from '../../page/settings/pickers/panels.js';

const TODAY = '2026-08-03';
setClock(() => new Date(2026, 7, 3, 9, 0).getTime());
after(() => setClock(null));

const RECORDS = {
  schedule: [
    { time: '08:00-09:00', content: '晨读', emoji: '📖', type: '学习', day: '每天' },
    { time: '09:00-10:00', content: '跳绳', emoji: '🤸', type: '运动', day: '每天' },
  ],
  tasks: [
    { id: 'math', name: '数学', target: '1页', emoji: '➗' },
    { id: 'read', name: '阅读', target: '20分钟', emoji: '📖' },
  ],
  alarms: [],
  taskCheck: {},
  reading: [],
  milestoneDone: {},
  shortTermMilestones: [],
  readingPlans: [],
  profile: { name: '小明', stage: '三年级' },
};

// What the other tab does: it stores a member, and this page hears of it.
function otherTabStores(member, value) {
  const key = STORAGE_KEYS[member];
  const oldValue = localStorage.getItem(key);
  const newValue = JSON.stringify(value);
  localStorage.setItem(key, newValue);
  window.dispatchEvent(new window.StorageEvent('storage', { key, oldValue, newValue, storageArea: localStorage }));
}

// The other tab's write landed, but this page has not heard of it yet.
const otherTabStoresUnheard = (member, value) => localStorage.setItem(STORAGE_KEYS[member], JSON.stringify(value));

// The redraw after a change from elsewhere runs once the running script returns.
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

// The settings page open on stored records, loaded as at start-up, following other tabs.
function start(records = RECORDS, tab = 'settings') {
  openSettings(records);
  for (const member of MEMBERS) localStorage.setItem(STORAGE_KEYS[member], JSON.stringify(records[member]));
  loadRecords();
  wireCheckIn();
  followOtherTabs(window);
  switchTab(tab);
}

beforeEach(() => {
  mock.restoreAll();
  // Save settings writes a console line; it says nothing here.
  mock.method(console, 'log', () => {});
});

test('a tick stores what is stored now: the other tab’s tick stays, heard or not', () => {
  for (const heard of [true, false]) {
    start(RECORDS, 'check');
    (heard ? otherTabStores : otherTabStoresUnheard)('taskCheck', { [TODAY]: { math: true } });
    tickTask('read', true, TODAY);
    assert.deepEqual(stored('taskCheck'), { [TODAY]: { math: true, read: true } }, heard ? 'heard' : 'unheard');
    assert.deepEqual(AppState.taskCheck, stored('taskCheck'));
  }
});

test('the other tab’s write reaches the records and the shown view, once the running script returns', async () => {
  start(RECORDS, 'check');
  otherTabStores('taskCheck', { [TODAY]: { math: true } });
  assert.deepEqual(AppState.taskCheck, { [TODAY]: { math: true } });
  await settled();
  assert.equal($('#taskList input[data-task="math"]').checked, true);
  assert.equal($('#todayCount').textContent, '1');
  // Keys that hold no records, and session storage, change nothing.
  const before = AppState.taskCheck;
  window.dispatchEvent(new window.StorageEvent('storage', { key: 'undefined', newValue: '"dark"', storageArea: localStorage }));
  window.dispatchEvent(new window.StorageEvent('storage', { key: STORAGE_KEYS.taskCheck, newValue: '{}', storageArea: window.sessionStorage }));
  assert.equal(AppState.taskCheck, before);
});

test('a put-off large write made after the other tab’s write keeps both', async () => {
  const log = Array.from({ length: 3000 }, (_, i) => ({ bookId: 'b', date: `2021-01-${String((i % 28) + 1).padStart(2, '0')}`, amount: 1, note: 'x'.repeat(20) }));
  start({ ...RECORDS, reading: log }, 'today');
  let run = null;
  writeLargeLater((fn) => {
    run = fn;
    return () => {
      run = null;
    };
  });
  try {
    update('reading', (entries) => void entries.push({ bookId: 'b', date: TODAY, amount: 5 }));
    assert.ok(run, 'the write was put off');
    otherTabStoresUnheard('reading', [...log, { bookId: 'b', date: TODAY, amount: 9 }]);
    flushWrites();
    const amounts = stored('reading').slice(-2).map((entry) => entry.amount);
    assert.deepEqual(amounts, [9, 5]);
    assert.deepEqual(AppState.reading, stored('reading'));
  } finally {
    writeLargeLater(() => null);
  }
});

test('an open draft keeps its unsaved edits when the other tab saves, and Save then stores only what was changed here', async () => {
  start();
  $('#setTasks [data-tfield="name"][data-idx="0"]').value = '数学口算'; // typed, not yet committed
  commit($('#tab-settings [data-pf="name"]'), '小明明');
  // The other tab changes the other task's target, adds a task and reorders nothing.
  otherTabStores('tasks', [RECORDS.tasks[0], { ...RECORDS.tasks[1], target: '30分钟' }, { id: 'piano', name: '练琴', target: '', emoji: '🎹' }]);
  otherTabStores('schedule', [...RECORDS.schedule, { time: '20:00-21:00', content: '洗澡', emoji: '🛁', type: '生活', day: '每天' }]);
  await settled();
  assert.deepEqual($$('#setTasks [data-tfield="name"]').map((f) => f.value), ['数学口算', '阅读', '练琴'], 'the typed name stays, the new task shows');
  assert.equal($('#setTasks [data-tfield="target"][data-idx="1"]').value, '30分钟');
  assert.equal($$('#setSchedule .sched-row').length, 3);
  assert.equal($('#tab-settings [data-pf="name"]').value, '小明明');
  assert.equal(draftHasEdits(), true);

  // Then the other tab changes the second schedule row once more, unheard before the save.
  otherTabStoresUnheard('schedule', [RECORDS.schedule[0], { ...RECORDS.schedule[1], content: '跳绳 200 下' }, stored('schedule')[2]]);
  $('#saveSettings').click();
  assert.deepEqual(stored('tasks').map((task) => [task.id, task.name, task.target]), [
    ['math', '数学口算', '1页'],
    ['read', '阅读', '30分钟'],
    ['piano', '练琴', ''],
  ]);
  assert.deepEqual(stored('schedule').map((row) => row.content), ['晨读', '跳绳 200 下', '洗澡']);
  assert.equal(stored('profile').name, '小明明');
  assert.equal(draftHasEdits(), false, 'after the save the draft is what is stored');
});

// Base: rows a, b, c. Each case: what the user does in the draft, what the other tab stores, and
// the contents Save then stores.
const SCHEDULE = ['a', 'b', 'c'].map((content) => ({ time: '', content, emoji: '📌', type: '', day: '每天' }));
const row = (content, extra = {}) => ({ ...SCHEDULE.find((r) => r.content === content[0]), content, ...extra });
const MERGES = [
  {
    name: 'the user edits a row, the other tab deletes another',
    mine: () => commit($('#setSchedule .s-content[data-idx="0"]'), 'a2'),
    theirs: [SCHEDULE[0], SCHEDULE[2]],
    saved: ['a2', 'c'],
  },
  {
    name: 'the user deletes a row, the other tab edits another and adds one',
    mine: () => $('#setSchedule .del[data-idx="1"]').click(),
    theirs: [SCHEDULE[0], SCHEDULE[1], row('c3'), row('d')],
    saved: ['a', 'c3', 'd'],
  },
  {
    name: 'both add a row at the end',
    mine: () => {
      $('#addScheduleRow').click();
      commit($('#setSchedule .s-content[data-idx="3"]'), 'mine');
    },
    theirs: [...SCHEDULE, row('theirs')],
    saved: ['a', 'b', 'c', 'mine', 'theirs'],
  },
  {
    name: 'both change other fields of one row',
    mine: () => commit($('#setSchedule .s-time[data-idx="1"]'), '10:00-11:00'),
    theirs: [SCHEDULE[0], row('b', { emoji: '🎨' }), SCHEDULE[2]],
    saved: ['b 10:00-11:00 🎨'],
    pick: (rows) => rows.filter((r) => r.content === 'b').map((r) => `${r.content} ${r.time} ${r.emoji}`),
  },
  {
    name: 'a row the user changed stays although the other tab deleted it',
    mine: () => commit($('#setSchedule .s-content[data-idx="2"]'), 'c2'),
    theirs: [SCHEDULE[0], SCHEDULE[1]],
    saved: ['a', 'b', 'c2'],
  },
  {
    name: 'the user moves a row, the other tab edits one and adds one',
    mine: () => {
      const rows = $$('#setSchedule .sched-row');
      rows[0].before(rows[2]);
      rebuildScheduleFromDOM(document);
      redrawSettings(document);
    },
    theirs: [SCHEDULE[0], row('b2'), SCHEDULE[2], row('d')],
    saved: ['c', 'a', 'b2', 'd'],
  },
  {
    name: 'the user changes nothing: the other tab’s list is stored as it is',
    mine: () => {},
    theirs: [SCHEDULE[2], SCHEDULE[0]],
    saved: ['c', 'a'],
  },
];

test('an open picker closes when the other tab changes what the editors show, not for a tick', async () => {
  start();
  $('#setSchedule .sched-row:nth-child(2) .s-time').click();
  assert.ok(timeRangePanel.isOpen());
  otherTabStores('taskCheck', { [TODAY]: { math: true } });
  assert.ok(timeRangePanel.isOpen(), 'a tick elsewhere moves no row');
  await settled();
  otherTabStores('schedule', [SCHEDULE[0], ...RECORDS.schedule]);
  assert.equal(timeRangePanel.isOpen(), false, 'its row may have moved');
});

test('Save merges the user’s changes into what the other tab stored', async (t) => {
  for (const { name, mine, theirs, saved, pick } of MERGES) {
    await t.test(name, async () => {
      start({ ...RECORDS, schedule: SCHEDULE });
      mine();
      otherTabStores('schedule', theirs);
      await settled();
      $('#saveSettings').click();
      const rows = stored('schedule');
      assert.deepEqual(pick ? pick(rows) : rows.map((r) => r.content), saved);
    });
  }
});

test('a change from elsewhere is all or nothing, repaired, and an equal value changes nothing', async () => {
  start(RECORDS, 'today');
  const before = JSON.stringify(AppState);
  const setItem = window.Storage.prototype.setItem;
  let writes = 0;
  mock.method(window.Storage.prototype, 'setItem', function (key, value) {
    writes += 1;
    if (writes === 2) throw new window.DOMException('full', 'QuotaExceededError');
    return setItem.call(this, key, value);
  });
  assert.throws(() => applyExternalChange({ tasks: [], alarms: [{ time: '07:00' }] }), { name: 'QuotaExceededError' });
  assert.equal(JSON.stringify(AppState), before);
  assert.deepEqual(stored('tasks'), RECORDS.tasks, 'the first write was put back');
  window.Storage.prototype.setItem = setItem;

  const heard = [];
  const stop = onWritten((key, { external }) => heard.push([key, external]));
  assert.deepEqual(applyExternalChange({ tasks: RECORDS.tasks, profile: RECORDS.profile, nonsense: 1 }), []);
  assert.deepEqual(applyExternalChange({ alarms: [{ time: '07:00' }], tasks: 'not a list' }), ['tasks', 'alarms']);
  update('profile', () => ({ name: '小红' }));
  stop();
  assert.deepEqual(heard, [[STORAGE_KEYS.tasks, true], [STORAGE_KEYS.alarms, true], [STORAGE_KEYS.profile, false]], 'a sync can tell its changes from the user’s');
  assert.deepEqual(AppState.alarms, [{ time: '07:00', content: '', enabled: true, repeat: 'daily' }]);
  assert.equal(AppState.tasks.length > 0, true, 'a value of the wrong kind is repaired as at start-up');
  assert.deepEqual(stored('alarms'), AppState.alarms);
});

test('a write tells which days of the check-ins it may have changed, and a sync’s few days are made in place, all or nothing', () => {
  start({ ...RECORDS, taskCheck: { '2026-08-01': { math: true }, '2026-08-02': { read: true } } }, 'today');
  const rows = [
    { name: 'a tick', write: () => tickTask('math', true), keys: [TODAY] },
    { name: 'a day reset in place', write: () => update('taskCheck', (check) => void delete check['2026-08-01']), keys: ['2026-08-01'] },
    { name: 'a replacement', write: () => update('taskCheck', (check) => ({ ...check })), keys: null },
    { name: 'a walk over every day', write: () => update('taskCheck', (check) => void Object.keys(check)), keys: null },
  ];
  for (const { name, write, keys } of rows) {
    const revision = revisionOf('taskCheck');
    write();
    const noted = changedKeysSince('taskCheck', revision);
    assert.deepEqual(noted && [...noted], keys, name);
  }
  const before = structuredClone(AppState.taskCheck);
  const held = AppState.taskCheck;
  const patch = () => ({ taskCheck: mapPatch(new Map([['2026-08-05', { read: true }], ['2026-08-02', undefined]])), milestoneDone: { m: true } });
  const setItem = window.Storage.prototype.setItem;
  mock.method(window.Storage.prototype, 'setItem', function (key, value) {
    if (key === STORAGE_KEYS.taskCheck) throw new window.DOMException('full', 'QuotaExceededError');
    return setItem.call(this, key, value);
  });
  assert.throws(() => applyExternalChange(patch(), { fresh: true }), { name: 'QuotaExceededError' });
  assert.deepEqual(AppState.taskCheck, before, 'a refused write puts the days back');
  assert.deepEqual(stored('taskCheck'), before);
  assert.deepEqual(AppState.milestoneDone, {});
  window.Storage.prototype.setItem = setItem;
  assert.deepEqual(applyExternalChange(patch(), { fresh: true }), ['taskCheck', 'milestoneDone']);
  assert.equal(AppState.taskCheck, held, 'the check-ins are not copied for a few days');
  const { '2026-08-02': gone, ...kept } = before;
  assert.ok(gone);
  assert.deepEqual(AppState.taskCheck, { ...kept, '2026-08-05': { read: true } });
  assert.deepEqual(stored('taskCheck'), AppState.taskCheck);
});

test('a fresh draft holds no edits; a typed field, an added or a deleted row does', () => {
  const cases = [
    ['nothing', () => {}, false],
    ['a field typed back to what it was', () => commit($('#setTasks [data-tfield="name"]'), '数学'), false],
    ['a typed name', () => ($('#tab-settings [data-pf="name"]').value = '小红'), true],
    ['an added task', () => $('#addTaskRow').click(), true],
    ['a deleted row', () => $('#setSchedule .del').click(), true],
  ];
  for (const [what, edit, edited] of cases) {
    start({ ...RECORDS, profile: null });
    assert.ok(getDraft(), 'the settings page took a draft');
    edit();
    assert.equal(hasUnsavedSettings(document), edited, what);
  }
});
