// Each row of what merges how, on two devices that change their records apart and then meet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MERGE_TABLE, SYNCED_MEMBERS } from '../../page/records/merge-table.js';
import { MEMBERS } from '../../page/records/keys.js';
import { canonical } from '../../page/sync/align.js';
import { devicesInSpace, meet, syncedView } from './helpers/sync-fixtures.js';

const same = (a, b) => assert.equal(canonical(syncedView(a.records)), canonical(syncedView(b.records)));

const cases = [
  {
    name: 'edits of different rows on two devices both survive',
    a: (r) => r.change('schedule', (list) => void (list[0].content = '早起跑步')),
    b: (r) => r.change('schedule', (list) => void (list[3].emoji = '🍉')),
    check: (s) => {
      assert.equal(s.schedule[0].content, '早起跑步');
      assert.equal(s.schedule[3].emoji, '🍉');
      assert.equal(s.schedule.length, 12);
    },
  },
  {
    name: 'rows added on two devices are both kept',
    a: (r) => r.change('tasks', (list) => void list.push({ id: 'piano', name: '练琴', target: '20分钟', emoji: '🎹' })),
    b: (r) => r.change('tasks', (list) => void list.unshift({ id: 'swim', name: '游泳', target: '1次', emoji: '🏊' })),
    check: (s) => {
      assert.equal(s.tasks[0].id, 'swim');
      assert.equal(s.tasks.at(-1).id, 'piano');
      assert.equal(s.tasks.length, 8);
    },
  },
  {
    name: 'a row renamed on one device and a new row on the other',
    a: (r) => r.change('tasks', (list) => void (list[1].name = '口算题卡')),
    b: (r) => r.change('tasks', (list) => void list.splice(2, 0, { id: 'clean', name: '整理房间', target: '', emoji: '🧹' })),
    check: (s) => {
      assert.deepEqual(s.tasks.map((task) => task.id).slice(0, 4), ['hw', 'math', 'clean', 'write']);
      assert.equal(s.tasks[1].name, '口算题卡');
    },
  },
  {
    name: 'a row moved on one device and edited on the other keeps both',
    a: (r) => r.change('alarms', (list) => void list.push(...list.splice(0, 1))),
    b: (r) => r.change('alarms', (list) => void (list[0].content = '起床背单词')),
    check: (s) => {
      assert.equal(s.alarms.at(-1).content, '起床背单词');
      assert.equal(s.alarms.length, 6);
    },
  },
  {
    name: 'two edits of one field: one value wins, the same on both',
    a: (r) => r.change('readingPlans', (list) => void (list[0].daily = 20)),
    b: (r) => r.change('readingPlans', (list) => void (list[0].daily = 25)),
    check: (s) => assert.ok([20, 25].includes(s.readingPlans[0].daily)),
  },
  {
    name: 'a row deleted on one device and edited on the other stays deleted',
    a: (r) => r.change('shortTermMilestones', (list) => void list.splice(1, 1)),
    b: (r) => r.change('shortTermMilestones', (list) => void (list[1].name = '暑假作业全部完成并检查')),
    check: (s, [, b]) => {
      assert.deepEqual(s.shortTermMilestones.map((row) => row.date), ['2026-08-15', '2026-08-31']);
      // The device whose edit was dropped took a backup holding it first.
      const kept = b.backups.find((backup) => backup.reason === 'before-sync');
      assert.equal(kept?.records.shortTermMilestones[1].name, '暑假作业全部完成并检查');
    },
  },
  {
    name: 'ticks of one day on two devices both survive',
    a: (r) => r.change('taskCheck', (check) => void (check['2026-08-03'] = { hw: true })),
    b: (r) => r.change('taskCheck', (check) => void (check['2026-08-03'] = { math: true, read: true })),
    check: (s) => assert.deepEqual(s.taskCheck['2026-08-03'], { hw: true, math: true, read: true }),
  },
  {
    name: 'milestones reached on two devices both survive, each by milestone',
    a: (r) => r.change('milestoneDone', (done) => void (done['2026-08-15||暑假作业完成50%'] = true)),
    b: (r) => r.change('milestoneDone', (done) => void (done['2026-08-25||暑假作业全部完成'] = true)),
    check: (s) => assert.equal(Object.values(s.milestoneDone).filter(Boolean).length, 2),
  },
  {
    name: 'log entries added on two devices both survive, equal ones too',
    a: (r) => r.change('reading', (log) => void log.push({ bookId: 'book1', date: '2026-08-02', amount: 15 })),
    b: (r) => r.change('reading', (log) => void log.push({ bookId: 'book1', date: '2026-08-02', amount: 15 }, { bookId: 'book2', date: '2026-08-02', amount: 2 })),
    check: (s) => assert.equal(s.reading.length, 3),
  },
  {
    name: 'a deleted log entry removes only that entry',
    start: { reading: [{ bookId: 'book1', date: '2026-08-01', amount: 10 }, { bookId: 'book1', date: '2026-08-01', amount: 10 }] },
    a: (r) => r.change('reading', (log) => void log.splice(0, 1)),
    b: (r) => r.change('reading', (log) => void log.push({ bookId: 'book2', date: '2026-08-01', amount: 1 })),
    check: (s) => assert.deepEqual(s.reading.map((entry) => entry.amount), [10, 1]),
  },
  {
    name: 'the profile merges per field',
    start: { profile: { name: '小明', stage: '二年级' } },
    a: (r) => r.change('profile', (profile) => ({ ...profile, stage: '三年级' })),
    b: (r) => r.change('profile', (profile) => ({ ...profile, birthday: '2018-05-01' })),
    check: (s) => assert.deepEqual(s.profile, { name: '小明', stage: '三年级', birthday: '2018-05-01' }),
  },
];

for (const { name, start, a, b, check } of cases) {
  test(name, async () => {
    const devices = await devicesInSpace(2, start);
    a(devices[0].records);
    b(devices[1].records);
    await meet(...devices);
    same(devices[0], devices[1]);
    check(devices[0].records.state, devices);
  });
}

test('every record member merges by a rule of the table, in a part of its own', () => {
  assert.deepEqual([...SYNCED_MEMBERS].sort(), [...MEMBERS].sort());
  const parts = SYNCED_MEMBERS.map((member) => MERGE_TABLE[member].part);
  assert.equal(new Set(parts).size, parts.length);
});

test('a change that removes more than a fifth of a list, or all of a member, is backed up first', async () => {
  const rows = [
    { change: (r) => r.change('schedule', (list) => void list.splice(0, 2)), backup: false },
    { change: (r) => r.change('schedule', (list) => void list.splice(0, 3)), backup: true },
    { change: (r) => r.change('taskCheck', () => ({})), backup: true, start: { taskCheck: { '2026-08-01': { hw: true } } } },
    { change: (r) => r.change('tasks', (list) => void (list[0].name = '作业')), backup: false },
  ];
  for (const { change, backup, start } of rows) {
    const [a, b] = await devicesInSpace(2, start);
    change(a.records);
    await meet(a, b);
    assert.equal(b.backups.some((entry) => entry.reason === 'before-sync'), backup);
  }
});
