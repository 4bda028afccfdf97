// Stand-ins at the edge of the sync layer for node tests: a folder in memory with the transport's
// calls (list, read, writeOwn, watch) and a device's records as the records' writer keeps them.
import { repairRecords } from '../../../page/records/repair.js';
import { SYNCED_MEMBERS } from '../../../page/records/merge-table.js';
import { MEMBERS } from '../../../page/records/keys.js';
import { MEMBER_TABLE } from '../../../page/records/members.js';
import { KeyLog, changeNotingKeys, isMapPatch, patchInPlace } from '../../../page/records/changed-keys.js';
import { isRecord } from '../../../page/foundation/record-values.js';
import { deriveRawKey, keyFromRaw } from '../../../page/sync/space-crypto.js';
import { SyncProblem } from '../../../page/sync/sync-problems.js';

export function memoryFolder() {
  const files = new Map();
  let clock = 1000;
  const folder = {
    files,
    faults: { write: null, read: null, list: null },
    list: async () => {
      if (folder.faults.list) throw new SyncProblem(folder.faults.list);
      return [...files].map(([name, { bytes, mtimeMs }]) => ({ name, size: bytes.length, mtimeMs }));
    },
    read: async (name) => {
      if (folder.faults.read) throw new SyncProblem(folder.faults.read);
      if (!files.has(name)) throw new SyncProblem('not-found');
      return files.get(name).bytes.slice();
    },
    writeOwn: async (name, bytes) => {
      if (folder.faults.write) throw new SyncProblem(folder.faults.write);
      files.set(name, { bytes: bytes.slice(), mtimeMs: (clock += 1000) });
      return { size: bytes.length };
    },
    put: (name, bytes) => files.set(name, { bytes: bytes.slice(), mtimeMs: (clock += 1000) }),
    watch: () => () => {},
  };
  return folder;
}

// A device's records (raw: member → stored value): the members as repaired from storage, a
// revision per member, the keys of a map its writes changed, and an all-or-nothing apply that a
// test can make refuse. Like the records' writer, apply stores each member as text, and takes
// fresh values as they are, others as read back from their text.
export function memoryRecords(raw = {}) {
  // A copy of its own: devices made from one set of records must not share its objects, or a
  // change on one would show on the others without any sync.
  const state = repairRecords(structuredClone(raw));
  const revisions = new Map();
  const keyLogs = new Map(MEMBERS.filter((member) => MEMBER_TABLE[member].kind === 'map').map((member) => [member, new KeyLog()]));
  const bump = (member, keys = null) => {
    revisions.set(member, records.revision(member) + 1);
    keyLogs.get(member)?.note(records.revision(member), keys);
  };
  const records = {
    state,
    stored: new Map(),
    refuse: false,
    applied: [],
    values: (members = SYNCED_MEMBERS) => Object.fromEntries(members.map((member) => [member, state[member]])),
    revision: (member) => revisions.get(member) ?? 0,
    changedKeys: (member, revision) => keyLogs.get(member)?.since(revision, records.revision(member)) ?? null,
    change(member, change) {
      const { replacement, keys } = keyLogs.has(member) ? changeNotingKeys(state[member], change) : { replacement: change(state[member]), keys: null };
      if (replacement !== undefined) state[member] = replacement;
      bump(member, keys);
    },
    apply(values, members, { fresh = false } = {}) {
      if (records.refuse) throw new Error('存储空间不够');
      for (const member of members) {
        if (isMapPatch(values[member])) {
          if (!isRecord(state[member])) state[member] = {};
          patchInPlace(state[member], values[member]);
        }
        const value = isMapPatch(values[member]) ? state[member] : values[member];
        const text = JSON.stringify(value);
        records.stored.set(member, text);
        state[member] = fresh ? value : JSON.parse(text);
        bump(member);
      }
      records.applied.push(members);
    },
  };
  return records;
}

// Keys as the desktop keeps them: raw bits derived once, a key made from them, the bits stored.
export function memoryKeys() {
  const stored = new Map();
  return {
    stored,
    derive: async (passphrase, kdf) => {
      const raw = await deriveRawKey(passphrase, kdf);
      return { raw, key: await keyFromRaw(raw) };
    },
    keyOf: (derived) => derived.key,
    store: async (spaceId, derived) => {
      stored.set(spaceId, derived.raw);
    },
  };
}

// The plain value of a device's synced records, for comparing devices.
export const syncedView = (records) => JSON.parse(JSON.stringify(records.values()));

// Devices already in one space, each with its own folder (a sync program carries files between
// folders), the same records and a document of their own; no passphrase is derived.
export async function devicesInSpace(count, raw = {}) {
  const { SyncSession } = await import('../../../page/sync/sync-session.js');
  const { openReplica, replicaState } = await import('../../../page/sync/replica.js');
  const { writeMember } = await import('../../../page/sync/doc-parts.js');
  const { keyCheck } = await import('../../../page/sync/space-crypto.js');
  const { manifestText } = await import('../../../page/sync/space-manifest.js');
  const { randomHexId } = await import('../../../page/sync/space-names.js');
  const key = await keyFromRaw(globalThis.crypto.getRandomValues(new Uint8Array(32)));
  const spaceId = randomHexId();
  const kdf = { iterations: 600000, salt: new Uint8Array(16) };
  const space = { spaceId, manifestText: manifestText({ spaceId, kdf, check: await keyCheck(key, spaceId) }) };
  const first = memoryRecords(raw);
  const start = openReplica();
  start.transact(() => {
    for (const member of SYNCED_MEMBERS) writeMember(start, member, first.state[member]);
  });
  const state = replicaState(start);
  return Array.from({ length: count }, (_, index) => {
    const records = memoryRecords(raw);
    const folder = memoryFolder();
    const backups = [];
    const session = new SyncSession({
      space,
      deviceId: randomHexId(),
      deviceName: `设备${index + 1}`,
      key,
      transport: folder,
      records,
      doc: openReplica(state),
      keep: () => {},
      backup: async (reason) => {
        backups.push({ reason, records: syncedView(records) });
        return true;
      },
      now: () => 1798761600000 + index,
    });
    return { records, folder, session, backups, key, space };
  });
}

// What a sync program does: the files of `from`'s folder that `to`'s lacks or holds older, copied.
export function carry(from, to) {
  for (const [name, file] of from.folder.files) {
    const held = to.folder.files.get(name);
    if (!held || held.mtimeMs < file.mtimeMs) to.folder.files.set(name, { bytes: file.bytes.slice(), mtimeMs: file.mtimeMs });
  }
}

// The devices sync and a sync program carries every file everywhere, until all have met twice.
export async function meet(...devices) {
  for (let round = 0; round < 2; round += 1) {
    for (const one of devices) {
      const status = await one.session.sync();
      if (status.fatal) throw new Error(`sync failed: ${status.fatal.code}`);
      for (const other of devices) if (other !== one) carry(one, other);
    }
  }
}
