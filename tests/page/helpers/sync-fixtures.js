// Stand-ins at the edge of the sync layer for node tests: a folder in memory with the transport's
// calls (list, read, writeOwn, watch) and a device's records as the records' writer keeps them.
import { repairRecords } from '../../../page/records/repair.js';
import { SYNCED_MEMBERS } from '../../../page/records/merge-table.js';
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

// A device's records: the members as repaired from storage, a revision per member, and an
// all-or-nothing apply that a test can make refuse.
export function memoryRecords(raw = {}) {
  const state = repairRecords(raw);
  const revisions = new Map();
  const records = {
    state,
    refuse: false,
    applied: [],
    values: (members = SYNCED_MEMBERS) => Object.fromEntries(members.map((member) => [member, state[member]])),
    revision: (member) => revisions.get(member) ?? 0,
    change(member, change) {
      const next = change(state[member]);
      if (next !== undefined) state[member] = next;
      revisions.set(member, records.revision(member) + 1);
    },
    apply(values, members) {
      if (records.refuse) throw new Error('存储空间不够');
      for (const member of members) {
        state[member] = JSON.parse(JSON.stringify(values[member]));
        revisions.set(member, records.revision(member) + 1);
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
