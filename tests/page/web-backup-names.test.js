// The web edition's backup store, its pure part: the ids it gives (the desktop's file names
// without ".json"), which backups a new one rotates out, and the list entry for whatever a
// record holds; what the store refuses before it touches storage. The store itself runs on the
// browser's IndexedDB in tests/web/backups.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freeBackupId, isValidReason, parseBackupId } from '../../page/backups/backup-ids.js';
import { KEPT_BEFORE_OPERATION, KEPT_DAILY, rotatedOut } from '../../page/backups/backup-rotation.js';
import { backupEntry, sortBackupEntries } from '../../page/backups/backup-records.js';
import { backupRows } from '../../page/backups/backup-rules.js';
import { MESSAGES, webBackupStore } from '../../page/backups/web-backup-store.js';

const AT = Date.UTC(2026, 11, 15, 18, 30, 1, 123);
const blob = (text) => new Blob([text]);

test('ids: the stamp in UTC, a number for the same millisecond, and only that form parses', () => {
  assert.equal(freeBackupId(AT, 'daily', []), '20261215-183001-123Z_daily');
  assert.equal(freeBackupId(AT, 'daily', ['20261215-183001-123Z_daily']), '20261215-183001-123Z-1_daily');
  assert.equal(
    freeBackupId(AT, 'before-import', ['20261215-183001-123Z_before-import', '20261215-183001-123Z-1_before-import']),
    '20261215-183001-123Z-2_before-import',
  );
  // The other reason in the same millisecond takes the plain name.
  assert.equal(freeBackupId(AT, 'daily', ['20261215-183001-123Z_before-import']), '20261215-183001-123Z_daily');
  assert.deepEqual(parseBackupId('20261215-183001-123Z-12_before-clear-reading'), {
    time: AT,
    sequence: 12,
    reason: 'before-clear-reading',
  });
  for (const [reason, valid] of [
    ['daily', true], ['before-import', true], ['before-clear-reading', true], ['before-', false],
    ['before--x', false], ['before-x-', false], ['before-X', false], ['weekly', false], ['', false],
    [`before-${'a'.repeat(33)}`, true], [`before-${'a'.repeat(34)}`, false], [null, false], [['daily'], false],
  ]) {
    assert.equal(isValidReason(reason), valid, JSON.stringify(reason));
    assert.equal(freeBackupId(AT, reason, []) !== null, valid, JSON.stringify(reason));
  }
  // What the store never gives is no id: anything that could name another record is refused.
  for (const id of [
    '20261215-183001-123Z_daily.json', '20261215-183001-123Z-0_daily', '20261215-183001-123Z-01_daily',
    '20261215-183001-123Z-10000_daily', '20261231-246001-123Z_daily', '20260230-120000-000Z_daily',
    '20261215-183001-123_daily', '20261215-183001-123Z_', '20261215-183001-123Z_../daily', ' 20261215-183001-123Z_daily',
    '20261215-183001-123Z_daily\n', '00991215-183001-123Z_daily', 42, null, undefined, ['20261215-183001-123Z_daily'],
  ]) {
    assert.equal(parseBackupId(id), null, JSON.stringify(id));
  }
  // A clock far outside the stamp's four-digit years writes nothing.
  assert.equal(freeBackupId(Date.UTC(10000, 0, 1), 'daily', []), null);
  assert.equal(freeBackupId(NaN, 'daily', []), null);
});

test('rotation: the newest 14 daily and 20 pre-operation backups stay, each group apart', () => {
  const day = (n, reason = 'daily') => freeBackupId(Date.UTC(2026, 7, 1 + n, 9), reason, []);
  const dailies = (count) => Array.from({ length: count }, (_, i) => day(i));
  const befores = (count) => Array.from({ length: count }, (_, i) => day(i, 'before-restore-defaults'));
  const stamp2200 = freeBackupId(Date.UTC(2200, 0, 1), 'daily', []);
  const later2200 = freeBackupId(Date.UTC(2200, 5, 1), 'daily', []);
  const CASES = [
    { name: '15 days → 14 kept', ids: dailies(15), written: day(14), out: [day(0)] },
    { name: '14 days → all kept', ids: dailies(14), written: day(13), out: [] },
    { name: '21 pre-operation → 20 kept', ids: befores(21), written: day(20, 'before-restore-defaults'), out: [day(0, 'before-restore-defaults')] },
    // The other group never counts: 20 dailies beside a new pre-operation backup stay.
    { name: 'groups apart', ids: [...dailies(20), day(0, 'before-import')], written: day(0, 'before-import'), out: [] },
    { name: 'pre-operation reasons count together', ids: [...befores(10), ...Array.from({ length: 11 }, (_, i) => day(i, 'before-import'))], written: day(10, 'before-import'), out: [day(0, 'before-restore-defaults')] },
    // A clock set back: the new backup looks oldest and still stays; the oldest other goes.
    { name: 'written with a clock set back', ids: [...dailies(14), day(-30)], written: day(-30), out: [day(0)] },
    // Written while the clock read 2200, then the clock put right: that one goes first, not the
    // oldest real day, and today's new backup keeps its place.
    { name: 'stamped in the future', ids: [...dailies(13), stamp2200, day(13)], written: day(13), out: [stamp2200] },
    { name: 'two in the future', ids: [...dailies(14), stamp2200, later2200], written: day(13), out: [stamp2200, later2200] },
    // Records that are not ours never go, however many.
    { name: 'foreign keys stay', ids: [...dailies(15), 'notes', '20261215-183001-123Z_weekly', 7], written: day(14), out: [day(0)] },
    { name: 'no such id written', ids: dailies(20), written: 'notes', out: [] },
  ];
  for (const { name, ids, written, out } of CASES) assert.deepEqual(rotatedOut(ids, written), out, name);
  // Within one millisecond the lower numbers are older.
  const same = ['20260801-090000-000Z_daily', '20260801-090000-000Z-1_daily', '20260801-090000-000Z-2_daily'];
  const later = Array.from({ length: 12 }, (_, i) => day(i + 1));
  assert.deepEqual(rotatedOut([...same, ...later], later[11]), same.slice(0, 1));
  assert.equal(KEPT_DAILY, 14);
  assert.equal(KEPT_BEFORE_OPERATION, 20);
});

test('entries: a record of ours is readable; anything else is listed as unreadable and the list stays whole', () => {
  const ID = '20261215-183001-123Z_before-import';
  const CASES = [
    // As written now: the text and its size in UTF-8 bytes (here 3 for 读).
    { key: ID, value: { text: '{"_type":"读"}', size: 15 }, entry: { id: ID, name: ID, time: AT, reason: 'before-import', size: 15, readable: true } },
    { key: ID, value: { text: '{}' }, entry: { id: ID, name: ID, time: AT, reason: 'before-import', size: 2, readable: true } },
    // As earlier versions wrote it: the text as a Blob.
    { key: ID, value: { content: blob('{"_type":"x"}') }, entry: { id: ID, name: ID, time: AT, reason: 'before-import', size: 13, readable: true } },
    // Damaged: a value that is no backup record, or one that could not be read back.
    { key: ID, value: { content: 'text, not a blob' }, entry: { id: ID, name: ID, time: AT, reason: 'before-import', size: 0, readable: false } },
    { key: ID, value: { text: 42 }, entry: { id: ID, name: ID, time: AT, reason: 'before-import', size: 0, readable: false } },
    { key: ID, value: undefined, entry: { id: ID, name: ID, time: AT, reason: 'before-import', size: 0, readable: false } },
    { key: ID, value: [blob('x')], entry: { id: ID, name: ID, time: AT, reason: 'before-import', size: 0, readable: false } },
    // Foreign: keys the store never gives, of every kind a key can be.
    { key: 'notes', value: { content: blob('x') }, entry: { id: null, name: 'notes', time: NaN, reason: '', size: 1, readable: false } },
    { key: 7, value: null, entry: { id: null, name: '7', time: NaN, reason: '', size: 0, readable: false } },
    { key: new Date(AT), value: {}, entry: { id: null, name: '2026-12-15T18:30:01.123Z', time: NaN, reason: '', size: 0, readable: false } },
    { key: ['a', 1], value: {}, entry: { id: null, name: '[a, 1]', time: NaN, reason: '', size: 0, readable: false } },
    { key: new ArrayBuffer(4), value: {}, entry: { id: null, name: '(binary)', time: NaN, reason: '', size: 0, readable: false } },
    { key: 'x'.repeat(500), value: {}, entry: { id: null, name: `${'x'.repeat(120)}…`, time: NaN, reason: '', size: 0, readable: false } },
  ];
  for (const { key, value, entry } of CASES) assert.deepEqual(backupEntry(key, value), entry, String(key).slice(0, 40));

  // Sorted newest first, the later number first in one millisecond, unknown times last; the
  // page's rows keep that order and offer "恢复" only for ours.
  const entries = sortBackupEntries(CASES.map(({ key, value }) => backupEntry(key, value)).concat(
    backupEntry('20261215-183001-123Z-1_daily', { content: blob('{}') }),
    backupEntry('20261216-080000-000Z_daily', { content: blob('{}') }),
  ));
  assert.deepEqual(entries.slice(0, 3).map((entry) => entry.id), ['20261216-080000-000Z_daily', '20261215-183001-123Z-1_daily', ID]);
  const rows = backupRows(entries);
  assert.equal(rows.length, CASES.length + 2);
  assert.deepEqual(rows.filter((row) => row.readable).map((row) => row.why), ['每日备份', '每日备份', '导入前', '导入前', '导入前']);
});

test('the store refuses a bad reason, a text that is no settings export and an id it never gives, before any storage', async () => {
  // Node has no IndexedDB: a call that got as far as storage would fail with noDatabase instead.
  const store = webBackupStore();
  const EXPORT = JSON.stringify({ _type: 'qingribu_settings_export', _v: 1 });
  const CASES = [
    [() => store.write('weekly', EXPORT), MESSAGES.badReason],
    [() => store.write('../daily', EXPORT), MESSAGES.badReason],
    [() => store.write('daily', '{"_type":"something_else"}'), MESSAGES.notExport],
    [() => store.write('daily', '[1, 2'), MESSAGES.notExport],
    [() => store.write('daily', { _type: 'qingribu_settings_export' }), MESSAGES.notExport],
    [() => store.write('daily', `${EXPORT}${' '.repeat(64 * 1024 * 1024)}`), MESSAGES.tooLarge],
    [() => store.read('notes'), MESSAGES.badId],
    [() => store.read('20261215-183001-123Z_daily.json'), MESSAGES.badId],
    [() => store.read(42), MESSAGES.badId],
    [() => store.write('daily', EXPORT), MESSAGES.noDatabase],
    [() => store.list(), MESSAGES.noDatabase],
    [() => store.read('20261215-183001-123Z_daily'), MESSAGES.noDatabase],
  ];
  for (const [call, message] of CASES) await assert.rejects(call, { message }, call.toString());
});
