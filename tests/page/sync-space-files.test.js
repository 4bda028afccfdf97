// A space in a folder: creating and joining it, what a device does when files vanish or go
// wrong, and the sealed device files' faults. Nothing that fails its check is merged, the records
// stay as they were, the status names the file and why, and the next good sync completes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createSpace, joinSpace } from '../../page/sync/space-setup.js';
import { SyncSession } from '../../page/sync/sync-session.js';
import { joinSegments, openReplica, replicaState } from '../../page/sync/replica.js';
import { deviceIdOfName, deviceFileName, MANIFEST_NAME, randomHexId } from '../../page/sync/space-names.js';
import { FILE_VERSION, keyFromRaw, sealDeviceFile } from '../../page/sync/space-crypto.js';
import { canonical } from '../../page/sync/align.js';
import { memoryFolder, memoryKeys, memoryRecords, syncedView } from './helpers/sync-fixtures.js';

const PASS = '晴天的暑假2026';

function sessionOf(made, records, folder, extra = {}) {
  const backups = [];
  const session = new SyncSession({
    ...made,
    transport: folder,
    records,
    keep: () => {},
    backup: async (reason) => (backups.push(reason), true),
    now: () => 1798761600000,
    ...extra,
  });
  return { session, backups, records };
}

// A space made by a device with a task of its own and a tick, joined by a second device with
// records of its own.
async function twoDevices() {
  const folder = memoryFolder();
  const keys = memoryKeys();
  const a = memoryRecords({ taskCheck: { '2026-08-01': { hw: true } } });
  a.change('tasks', (list) => void list.push({ id: 'piano', name: '练琴', target: '', emoji: '🎹' }));
  const madeA = await createSpace({ transport: folder, passphrase: PASS, repeat: PASS, deviceName: '小明的电脑', records: a, keys });
  const A = sessionOf(madeA, a, folder);
  await A.session.sync();
  const b = memoryRecords({
    taskCheck: { '2026-08-02': { math: true } },
    reading: [{ bookId: 'book1', date: '2026-08-02', amount: 12 }],
    milestoneDone: { '2026-08-15||暑假作业完成50%': true },
    profile: { name: '平板' },
  });
  const joinBackups = [];
  const madeB = await joinSpace({
    transport: folder,
    passphrase: PASS,
    deviceName: '小明的平板',
    records: b,
    keys,
    backup: async (reason) => (joinBackups.push({ reason, records: syncedView(b) }), true),
  });
  const B = sessionOf(madeB, b, folder);
  await B.session.sync();
  await A.session.sync();
  return { folder, keys, A, B, madeA, madeB, joinBackups };
}

test('joining adopts the space plan and profile and merges its own ticks, milestones and log', async () => {
  const { A, B, joinBackups } = await twoDevices();
  assert.deepEqual(joinBackups.map((entry) => entry.reason), ['before-join-sync']);
  assert.equal(joinBackups[0].records.profile.name, '平板');
  for (const device of [A, B]) {
    const state = device.records.state;
    // The sample tasks are there once, with the space's own task.
    assert.deepEqual(state.tasks.map((task) => task.id), ['hw', 'math', 'write', 'read', 'sport', 'screen', 'piano']);
    assert.deepEqual(state.taskCheck, { '2026-08-01': { hw: true }, '2026-08-02': { math: true } });
    assert.equal(state.reading.length, 1);
    assert.equal(state.milestoneDone['2026-08-15||暑假作业完成50%'], true);
    assert.equal(state.profile, null);
  }
  const status = await A.session.sync();
  assert.deepEqual(status.devices.map((device) => [device.name, device.own]), [['小明的电脑', true], ['小明的平板', false]]);
});

test('a wrong passphrase at joining is told, and changes nothing', async () => {
  const { folder, keys } = await twoDevices();
  const c = memoryRecords({ profile: { name: '爸爸' } });
  const before = canonical(syncedView(c));
  await assert.rejects(
    joinSpace({ transport: folder, passphrase: '不是这个口令', deviceName: '爸爸的手机', records: c, keys, backup: async () => true }),
    { code: 'wrong-passphrase' },
  );
  assert.equal(canonical(syncedView(c)), before);
  assert.equal(folder.files.size, 3);
});

test('creating needs the passphrase twice alike, long enough, a device name and a folder without a space', async () => {
  const rows = [
    { form: { passphrase: '1234567', repeat: '1234567', deviceName: '电脑' }, code: 'passphrase-short' },
    { form: { passphrase: PASS, repeat: `${PASS}!`, deviceName: '电脑' }, code: 'passphrase-mismatch' },
    { form: { passphrase: PASS, repeat: PASS, deviceName: '  ' }, code: 'no-device-name' },
  ];
  for (const { form, code } of rows) {
    await assert.rejects(createSpace({ transport: memoryFolder(), records: memoryRecords(), keys: memoryKeys(), ...form }), { code });
  }
  const { folder } = await twoDevices();
  await assert.rejects(
    createSpace({ transport: folder, passphrase: PASS, repeat: PASS, deviceName: '电脑', records: memoryRecords(), keys: memoryKeys() }),
    { code: 'space-exists' },
  );
  await assert.rejects(
    joinSpace({ transport: memoryFolder(), passphrase: PASS, deviceName: '电脑', records: memoryRecords(), keys: memoryKeys(), backup: async () => true }),
    { code: 'not-a-space' },
  );
});

test('files that vanish remove nothing: every device keeps its records and lays its file out again', async () => {
  const layouts = [
    { name: 'every device file deleted', empty: (folder) => [...folder.files.keys()].filter(deviceIdOfName).forEach((name) => folder.files.delete(name)) },
    { name: 'the folder replaced by an empty one', empty: (folder) => folder.files.clear() },
  ];
  for (const { name, empty } of layouts) {
    const { folder, A, B } = await twoDevices();
    const held = canonical(syncedView(A.records));
    empty(folder);
    for (const device of [A, B]) {
      const status = await device.session.sync();
      assert.equal(status.fatal, null, name);
      assert.equal(canonical(syncedView(device.records)), held, name);
    }
    assert.equal(folder.files.size, 3, name);
    assert.ok(folder.files.has(MANIFEST_NAME), name);
  }
});

test('an empty folder for a device that never comes back, or an old copy of its file, removes nothing', async () => {
  const { folder, A, B, madeB } = await twoDevices();
  const old = folder.files.get(deviceFileName(madeB.deviceId)).bytes;
  B.records.change('reading', (log) => void log.push({ bookId: 'book2', date: '2026-08-03', amount: 3 }));
  await B.session.sync();
  await A.session.sync();
  assert.equal(A.records.state.reading.length, 2);
  folder.put(deviceFileName(madeB.deviceId), old);
  const status = await A.session.sync();
  assert.deepEqual(status.problems, []);
  assert.equal(A.records.state.reading.length, 2);
  // The device whose file was rolled back writes it anew.
  await B.session.sync();
  assert.notDeepEqual(folder.files.get(deviceFileName(madeB.deviceId)).bytes, old);
});

const faults = [
  { name: 'cut short', code: 'damaged', spoil: (file) => file.subarray(0, 40) },
  { name: 'garbage', code: 'damaged', spoil: () => new TextEncoder().encode('这不是同步文件'.repeat(20)) },
  { name: 'one byte changed', code: 'damaged', spoil: (file) => file.map((byte, at) => (at === file.length - 20 ? byte ^ 1 : byte)) },
  { name: 'of a newer format', code: 'newer-format', spoil: (file) => file.map((byte, at) => (at === 4 ? FILE_VERSION + 1 : byte)) },
  {
    name: 'of another space',
    code: 'other-space',
    spoil: async (file, { deviceId }) => {
      const key = await keyFromRaw(crypto.getRandomValues(new Uint8Array(32)));
      return sealDeviceFile(key, randomHexId(), deviceId, [replicaState(openReplica())]);
    },
  },
  {
    name: 'of this space under another device name',
    code: 'damaged',
    spoil: async (file, { other }) => other,
  },
];

test('a device file that fails its check is never merged, is named, and the next good sync completes', async () => {
  for (const { name, code, spoil } of faults) {
    const { folder, A, B, madeA, madeB } = await twoDevices();
    const fileName = deviceFileName(madeB.deviceId);
    const good = folder.files.get(fileName).bytes;
    B.records.change('taskCheck', (check) => void (check['2026-08-09'] = { sport: true }));
    await B.session.sync();
    const fresh = folder.files.get(fileName).bytes;
    const before = canonical(syncedView(A.records));
    folder.put(fileName, await spoil(fresh, { deviceId: madeB.deviceId, other: folder.files.get(deviceFileName(madeA.deviceId)).bytes }));
    const status = await A.session.sync();
    assert.deepEqual(status.problems, [{ file: fileName, code }], name);
    assert.equal(status.fatal, null, name);
    assert.equal(canonical(syncedView(A.records)), before, name);
    assert.ok(good.length > 0);
    // B's own next sync finds its file changed by someone else and writes it again.
    await B.session.sync();
    const healed = await A.session.sync();
    assert.deepEqual(healed.problems, [], name);
    assert.equal(A.records.state.taskCheck['2026-08-09']?.sport, true, name);
  }
});

test('a folder holding another space, or a manifest of a newer format, is not synced into', async () => {
  const rows = [
    { code: 'other-space', manifest: (text) => text.replace(/"spaceId": "[0-9a-f]+"/, `"spaceId": "${randomHexId()}"`) },
    { code: 'newer-format', manifest: (text) => text.replace('"version": 1', '"version": 2') },
    { code: 'bad-manifest', manifest: (text) => text.replace('"iterations": 600000', '"iterations": 1000') },
  ];
  for (const { code, manifest } of rows) {
    const { folder, A, madeA } = await twoDevices();
    const text = new TextDecoder().decode(folder.files.get(MANIFEST_NAME).bytes);
    folder.put(MANIFEST_NAME, new TextEncoder().encode(manifest(text)));
    const own = folder.files.get(deviceFileName(madeA.deviceId)).bytes;
    A.records.change('taskCheck', (check) => void (check['2026-08-10'] = { hw: true }));
    const status = await A.session.sync();
    assert.equal(status.fatal?.code, code);
    assert.deepEqual(folder.files.get(deviceFileName(madeA.deviceId)).bytes, own, code);
  }
});

test('a folder that cannot be read or written, or a full disk, is told and changes nothing; the next sync completes', async () => {
  for (const [where, code] of [['list', 'folder-missing'], ['write', 'not-writable'], ['write', 'disk-full'], ['read', 'io']]) {
    const { folder, A, B } = await twoDevices();
    B.records.change('reading', (log) => void log.push({ bookId: 'book1', date: '2026-08-04', amount: 8 }));
    await B.session.sync();
    A.records.change('taskCheck', (check) => void (check['2026-08-04'] = { hw: true }));
    const before = canonical(syncedView(A.records));
    folder.faults[where] = code;
    const status = await A.session.sync();
    if (where === 'read') assert.deepEqual(status.problems.map((problem) => problem.code), [code]);
    else assert.equal(status.fatal?.code, code);
    // Merging needs no writing: only a folder that cannot be listed leaves the records as they were.
    if (where === 'list') assert.equal(canonical(syncedView(A.records)), before);
    folder.faults[where] = null;
    // A file that could not be read is read again once it can be.
    if (where === 'read') A.session.seen.clear();
    const healed = await A.session.sync();
    assert.equal(healed.fatal, null);
    assert.deepEqual(healed.problems, []);
    assert.equal(A.records.state.reading.length, 2);
    await B.session.sync();
    assert.equal(B.records.state.taskCheck['2026-08-04']?.hw, true, `${code}: A's file written once it could be`);
  }
});

test('records that storage refuses leave the device as it was, and the next sync merges again', async () => {
  const { A, B } = await twoDevices();
  B.records.change('reading', (log) => void log.push({ bookId: 'book1', date: '2026-08-05', amount: 9 }));
  await B.session.sync();
  A.records.refuse = true;
  const status = await A.session.sync();
  assert.equal(status.fatal?.code, 'storage-full');
  assert.equal(A.records.state.reading.length, 1);
  A.records.refuse = false;
  A.session.seen.clear();
  await A.session.sync();
  assert.equal(A.records.state.reading.length, 2);
});

// A device file's sealed parts: the header, then each part (its length, nonce and sealed bytes),
// the last one closing the file.
const HEADER = 37;

function partsOf(file) {
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
  const parts = [];
  for (let at = HEADER; at < file.length; at += 16 + view.getUint32(at, true)) parts.push(file.slice(at, at + 16 + view.getUint32(at, true)));
  return { head: file.slice(0, HEADER), parts };
}

const joined = (...pieces) => {
  const bytes = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  pieces.reduce((at, piece) => (bytes.set(piece, at), at + piece.length), 0);
  return bytes;
};

const segmentFaults = [
  { name: 'a segment from another device’s file', spoil: ({ head, parts }, other) => joined(head, other.parts[0], ...parts.slice(1)) },
  { name: 'two segments swapped', spoil: ({ head, parts }) => joined(head, parts[0], parts[2], parts[1], ...parts.slice(3)) },
  { name: 'a segment left out', spoil: ({ head, parts }) => joined(head, parts[0], ...parts.slice(2)) },
  { name: 'a segment repeated', spoil: ({ head, parts }) => joined(head, parts[0], parts[1], ...parts.slice(1)) },
  { name: 'cut short after a segment', spoil: ({ head, parts }) => joined(head, ...parts.slice(0, -1)) },
  { name: 'closed by an older copy of the file', spoil: ({ head, parts }, other, older) => joined(head, ...parts.slice(0, -1), older.parts.at(-1)) },
];

test('a device file whose segments were moved, left out, repeated or brought from another file is never merged', async () => {
  for (const { name, spoil } of segmentFaults) {
    const { folder, A, B, madeA, madeB } = await twoDevices();
    const fileName = deviceFileName(madeB.deviceId);
    for (const day of ['2026-08-11', '2026-08-12', '2026-08-13']) {
      B.records.change('taskCheck', (check) => void (check[day] = { read: true }));
      await B.session.sync();
    }
    const older = partsOf(folder.files.get(fileName).bytes);
    B.records.change('taskCheck', (check) => void (check['2026-08-14'] = { read: true }));
    await B.session.sync();
    const file = partsOf(folder.files.get(fileName).bytes);
    assert.ok(file.parts.length >= 4, name);
    const before = canonical(syncedView(A.records));
    folder.put(fileName, spoil(file, partsOf(folder.files.get(deviceFileName(madeA.deviceId)).bytes), older));
    const status = await A.session.sync();
    assert.deepEqual(status.problems, [{ file: fileName, code: 'damaged' }], name);
    assert.equal(canonical(syncedView(A.records)), before, name);
    await B.session.sync();
    assert.deepEqual((await A.session.sync()).problems, [], name);
    assert.equal(A.records.state.taskCheck['2026-08-14']?.read, true, name);
  }
});

test('a file that grew by a change is opened at that change only; a file of the first format is still read', async () => {
  const { folder, A, B, madeB } = await twoDevices();
  const fileName = deviceFileName(madeB.deviceId);
  B.records.change('taskCheck', (check) => void (check['2026-08-20'] = { hw: true }));
  await B.session.sync();
  const decrypt = crypto.subtle.decrypt;
  let opened = 0;
  crypto.subtle.decrypt = function (...args) {
    opened += 1;
    return decrypt.apply(this, args);
  };
  try {
    await A.session.sync();
  } finally {
    crypto.subtle.decrypt = decrypt;
  }
  assert.equal(A.records.state.taskCheck['2026-08-20']?.hw, true);
  assert.equal(opened, 2, 'the new segment and the closing part');

  // The first format: every segment sealed as one, under the header alone.
  B.records.change('taskCheck', (check) => void (check['2026-08-21'] = { hw: true }));
  B.session.pushLocal();
  const head = folder.files.get(fileName).bytes.slice(0, HEADER);
  head[4] = 1;
  const nonce = crypto.getRandomValues(new Uint8Array(12));
  const plain = joinSegments(B.session.state.segments());
  const sealed = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: nonce, additionalData: head }, madeB.key, plain));
  folder.put(fileName, joined(head, nonce, sealed));
  assert.deepEqual((await A.session.sync()).problems, []);
  assert.equal(A.records.state.taskCheck['2026-08-21']?.hw, true);
  await B.session.sync();
  assert.equal(folder.files.get(fileName).bytes[4], FILE_VERSION, 'its device writes it anew in the current format');
});

test('a sync that only merged leaves the device’s file, unless a file it merged from is gone or it has not written for ten minutes', async () => {
  const { folder, keys, A, B, madeA, madeB } = await twoDevices();
  let clock = 1798761600000;
  B.session.now = () => clock;
  const own = () => folder.files.get(deviceFileName(madeB.deviceId));
  A.records.change('taskCheck', (check) => void (check['2026-08-22'] = { hw: true }));
  await A.session.sync();
  const left = own();
  await B.session.sync();
  assert.equal(B.records.state.taskCheck['2026-08-22']?.hw, true);
  assert.equal(own(), left, 'the tick is in the file of the device that made it');

  // The file it merged from is gone: what it merged is in its own file now, for a device that
  // joins with only that file to read.
  folder.files.delete(deviceFileName(madeA.deviceId));
  await B.session.sync();
  assert.notEqual(own(), left);
  const c = memoryRecords();
  await joinSpace({ transport: folder, passphrase: PASS, deviceName: '爸爸的手机', records: c, keys, backup: async () => true });
  assert.equal(c.state.taskCheck['2026-08-22']?.hw, true);

  await A.session.sync();
  for (const [minutes, writes] of [[1, false], [11, true]]) {
    A.records.change('taskCheck', (check) => void (check[`2026-08-${22 + minutes}`] = { hw: true }));
    await A.session.sync();
    const before = own();
    clock += minutes * 60000;
    await B.session.sync();
    assert.equal(own() !== before, writes, `${minutes} minutes after its last write`);
  }
});

test('a tick made while a sync is under way reaches the other devices', async () => {
  const { folder, A, B } = await twoDevices();
  A.records.change('taskCheck', (check) => void (check['2026-08-24'] = { hw: true }));
  await A.session.sync();
  let ticked = false;
  B.session.transport = {
    ...folder,
    read: async (name) => {
      if (!ticked) {
        ticked = true;
        B.records.change('taskCheck', (check) => void (check['2026-08-25'] = { math: true }));
      }
      return folder.read(name);
    },
  };
  await B.session.sync();
  assert.ok(ticked);
  await B.session.sync();
  await A.session.sync();
  assert.deepEqual(A.records.state.taskCheck['2026-08-25'], { math: true });
  assert.deepEqual(A.records.state.taskCheck['2026-08-24'], { hw: true });
});
