import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { STORAGE_KEYS, MEMBERS } from '../../page/records/keys.js';
import { getDraft } from '../../page/records/draft.js';
import { loadRecords } from '../../page/records/persist.js';
import { repairRecords } from '../../page/records/repair.js';
import { normalizeAlarms } from '../../page/records/normalize-alarms.js';
import { presets, freshPreset } from '../../page/foundation/presets.js';

installDom({ html: '' });
beforeEach(() => localStorage.clear());

const normalisedPresetAlarms = presets.alarms.map(({ time, content, enabled, repeat }) => ({ time, content, enabled, repeat }));
const presetMilestones = presets.shortTermMilestones.map(({ date, name }) => ({ date, name }));
const plain = (value) => structuredClone(value);

// Fallbacks when nothing usable is stored: what each member holds with its key absent.
const WHEN_ABSENT = {
  schedule: plain(presets.schedule),
  tasks: plain(presets.tasks),
  alarms: normalisedPresetAlarms,
  taskCheck: {},
  reading: [],
  milestoneDone: {},
  shortTermMilestones: presetMilestones,
  readingPlans: plain(presets.readingPlans),
  profile: null,
};

// Stored text that is of the wrong kind for each member, and what start-up makes of it: lists
// fall back as the rules say; maps, the milestone list and the profile become what every view and
// writer expects of them (an empty map, an empty list, no profile).
const WRONG_KIND = {
  schedule: ['{"time":"07:00"}', WHEN_ABSENT.schedule],
  tasks: ['"hw"', WHEN_ABSENT.tasks],
  alarms: ['{"time":"07:00","content":"x"}', []],
  taskCheck: ['[1,2]', {}],
  reading: ['{"bookId":"book1"}', []],
  milestoneDone: ['"done"', {}],
  shortTermMilestones: ['{"date":"2026-08-15"}', []],
  readingPlans: ['null', WHEN_ABSENT.readingPlans],
  profile: ['42', null],
};

// Every member under every kind of unusable stored state, in one table.
const OUTCOMES = MEMBERS.flatMap((member) => [
  { member, state: 'key absent', stored: undefined, expected: WHEN_ABSENT[member] },
  { member, state: 'empty text', stored: '', expected: WHEN_ABSENT[member] },
  { member, state: 'not JSON', stored: '{oops', expected: WHEN_ABSENT[member] },
  { member, state: 'wrong kind', stored: WRONG_KIND[member][0], expected: WRONG_KIND[member][1] },
]);

test('start-up repair outcome for each member and stored state', async (t) => {
  for (const { member, state, stored, expected } of OUTCOMES) {
    await t.test(`${member}: ${state}`, () => {
      localStorage.clear();
      if (stored !== undefined) localStorage.setItem(STORAGE_KEYS[member], stored);
      loadRecords();
      assert.deepEqual(AppState[member], expected);
      // Every other member falls back as with empty storage.
      for (const other of MEMBERS) if (other !== member) assert.deepEqual(AppState[other], WHEN_ABSENT[other], other);
      // Repair is never written back.
      assert.equal(localStorage.length, stored === undefined ? 0 : 1);
      if (stored !== undefined) assert.equal(localStorage.getItem(STORAGE_KEYS[member]), stored);
    });
  }
});

test('usable stored values are kept, with reminders normalised and nameless log entries dropped', () => {
  const reading = [
    { bookId: 'book1', date: '2026-08-02', amount: 12 },
    null,
    { date: '2026-08-02', amount: 3 },
    { bookId: '', date: '2026-08-03', amount: 4 },
    'text',
    { bookId: 'book2', date: '2026-08-03', amount: 1 },
  ];
  const stored = {
    schedule: [],
    tasks: [{ id: 't1', name: '弹琴', target: '20分钟', emoji: '🎹' }],
    alarms: [{ time: '06:00', content: '早', enabled: false, repeat: 'once', extra: 1 }],
    taskCheck: { '2026-08-02': { hw: true } },
    reading,
    milestoneDone: { '2026-08-15||暑假作业完成50%': true },
    shortTermMilestones: [],
    readingPlans: [],
    profile: { name: '小明' },
  };
  for (const member of MEMBERS) localStorage.setItem(STORAGE_KEYS[member], JSON.stringify(stored[member]));
  loadRecords();
  assert.deepEqual(AppState.schedule, []);
  assert.deepEqual(AppState.tasks, stored.tasks);
  assert.deepEqual(AppState.alarms, [{ time: '06:00', content: '早', enabled: false, repeat: 'once' }]);
  assert.deepEqual(AppState.taskCheck, stored.taskCheck);
  assert.deepEqual(AppState.reading, [reading[0], reading[5]]);
  assert.deepEqual(AppState.milestoneDone, stored.milestoneDone);
  assert.deepEqual(AppState.shortTermMilestones, []);
  assert.deepEqual(AppState.readingPlans, []);
  assert.deepEqual(AppState.profile, { name: '小明' });
  // The dropped entries stay in storage until the log is next written.
  assert.deepEqual(JSON.parse(localStorage.getItem(STORAGE_KEYS.reading)), reading);
  assert.equal(getDraft(), null);
});

test('repairRecords is pure: the same rules for a value handed in, and the input is not changed', () => {
  const raw = { alarms: [{ time: '07:00', content: 'x', extra: 1 }], taskCheck: 'odd', profile: ['小明'], reading: [{ date: 'x' }] };
  const before = structuredClone(raw);
  const records = repairRecords(raw);
  assert.deepEqual(raw, before);
  assert.deepEqual(records.alarms, [{ time: '07:00', content: 'x', enabled: true, repeat: 'daily' }]);
  assert.deepEqual([records.taskCheck, records.profile, records.reading], [{}, null, []]);
  assert.deepEqual(records.schedule, WHEN_ABSENT.schedule);
  assert.equal(localStorage.length, 0);
});

test('storage that cannot be read acts as empty storage', () => {
  const real = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
  Object.defineProperty(globalThis, 'localStorage', {
    configurable: true,
    get() {
      throw new Error('SecurityError');
    },
  });
  try {
    loadRecords();
  } finally {
    Object.defineProperty(globalThis, 'localStorage', real);
  }
  for (const member of MEMBERS) assert.deepEqual(AppState[member], WHEN_ABSENT[member], member);
});

test('normalizeAlarms builds fresh well-formed reminders', async (t) => {
  const cases = [
    { name: 'not a list', value: { time: '07:00' }, expected: [] },
    { name: 'null', value: null, expected: [] },
    {
      name: 'missing fields and missing elements',
      value: [{}, null, undefined],
      expected: Array(3).fill({ time: '', content: '', enabled: true, repeat: 'daily' }),
    },
    {
      name: 'only boolean false disables',
      value: [{ enabled: 0 }, { enabled: '' }, { enabled: 'false' }, { enabled: null }, { enabled: false }],
      expected: [true, true, true, true, false].map((enabled) => ({ time: '', content: '', enabled, repeat: 'daily' })),
    },
    {
      name: 'empty repeat becomes daily, other repeats are kept, extra fields dropped',
      value: [{ time: '07:30', content: '起床', repeat: '', id: 9 }, { time: '08:00', content: 'x', repeat: 'weekend' }],
      expected: [
        { time: '07:30', content: '起床', enabled: true, repeat: 'daily' },
        { time: '08:00', content: 'x', enabled: true, repeat: 'weekend' },
      ],
    },
    {
      name: 'fields that are not text',
      value: [{ time: { h: 7 }, content: 12, repeat: ['daily'] }, 'string element'],
      expected: [
        { time: '', content: '12', enabled: true, repeat: 'daily' },
        { time: '', content: '', enabled: true, repeat: 'daily' },
      ],
    },
  ];
  for (const { name, value, expected } of cases) {
    await t.test(name, () => assert.deepEqual(normalizeAlarms(value), expected));
  }
  await t.test('records are new objects', () => {
    const input = [{ time: '07:00', content: 'a', enabled: true, repeat: 'daily' }];
    const [out] = normalizeAlarms(input);
    out.time = '09:00';
    assert.equal(input[0].time, '07:00');
  });
});

test('edits to members taken from the presets never reach the presets', () => {
  const pristine = structuredClone(presets);
  loadRecords();
  AppState.schedule[0].content = '改过';
  AppState.schedule.push({ time: '22:00' });
  AppState.tasks[0].name = '改过';
  AppState.alarms[0].enabled = false;
  AppState.shortTermMilestones[0].name = '改过';
  AppState.readingPlans[0].total = -200;
  AppState.readingPlans[0].finishDate = '2026-08-20';
  const copies = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans'].map(freshPreset);
  copies[0][1].emoji = 'x';
  // A second load (as after restore defaults) yields the untouched lists.
  loadRecords();
  assert.deepEqual(structuredClone(presets), pristine);
  assert.deepEqual(AppState.schedule, pristine.schedule);
  assert.deepEqual(AppState.readingPlans, pristine.readingPlans);
  assert.throws(() => {
    presets.tasks[0].name = 'x';
  }, TypeError);
});
