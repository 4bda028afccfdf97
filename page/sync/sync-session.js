// One device's sync with its space: its own changes go into the merged document, the other
// devices' files are merged in, the records take what changed as one change, and the device's own
// file is written again when its state moved on. A file that cannot be read or fails its check is
// never merged and is named; a file that is gone removes nothing.
import { MERGE_TABLE, SYNCED_MEMBERS } from '../records/merge-table.js';
import { changedMembers, liveRows, readMember, rowIds, sameMember, writeMember } from './doc-parts.js';
import { deviceNames, forkReplica, mergeInto, replicaState, stateVectorText } from './replica.js';
import { openDeviceFile, sealDeviceFile } from './space-crypto.js';
import { MANIFEST_NAME, deviceFileName, deviceIdOfName } from './space-names.js';
import { parseManifest } from './space-manifest.js';
import { SyncProblem, asProblem } from './sync-problems.js';
import { needsBackup, removedEntries, removedRows } from './removal-rules.js';

export const BEFORE_SYNC = 'before-sync';

const rowsOf = (doc, member) => new Set(rowIds(doc, member));

export class SyncSession {
  // space: { spaceId, manifestText }; records: { values(members), revision(member), apply(values,
  // members) } (apply throws when storage refuses, and leaves the records as they were); keep(state,
  // touched): stores the document state on the device, at once; backup(reason) resolves true once
  // written.
  constructor({ space, deviceId, deviceName, key, transport, records, doc, keep, backup, now, touched = [] }) {
    Object.assign(this, { space, deviceId, deviceName, key, transport, records, doc, keep, backup, now });
    this.ownName = deviceFileName(deviceId);
    this.pushed = new Map();
    this.seen = new Map();
    this.problems = new Map();
    this.touched = new Set(touched);
    this.written = null;
    this.lastSyncMs = null;
    this.devices = [];
    this.running = null;
  }

  // The records' changes since they last went in, as edits of the document. All members are
  // compared at the first push of a session, then only those written since.
  pushLocal() {
    const members = SYNCED_MEMBERS.filter((member) => this.pushed.get(member) !== this.records.revision(member));
    if (members.length === 0) return false;
    const values = this.records.values(members);
    let changed = false;
    this.doc.transact(() => {
      for (const member of members) {
        if (this.pushed.has(member) || !sameMember(member, values[member], readMember(this.doc, member))) {
          writeMember(this.doc, member, values[member], this.touched);
          changed = true;
        }
        this.pushed.set(member, this.records.revision(member));
      }
      const names = deviceNames(this.doc);
      if (names.get(this.deviceId) !== this.deviceName) names.set(this.deviceId, this.deviceName);
    }, 'local');
    return changed;
  }

  // One sync; concurrent calls share the run in progress. Resolves with the status; never rejects.
  sync(onProgress = () => {}) {
    this.running ??= this.run(onProgress).finally(() => {
      this.running = null;
    });
    return this.running;
  }

  async run(onProgress) {
    let fatal = null;
    try {
      this.pushLocal();
      const entries = await this.transport.list();
      await this.checkManifest(entries);
      const updates = await this.readOthers(entries, onProgress);
      if (updates.length > 0) await this.mergeUpdates(updates, onProgress);
      this.keep(replicaState(this.doc), [...this.touched]);
      await this.writeOwn(entries);
      this.devices = this.deviceList(entries);
      this.lastSyncMs = this.now();
    } catch (error) {
      fatal = asProblem(error, error?.file ?? null);
    }
    return this.status(fatal);
  }

  status(fatal = null) {
    return {
      lastSyncMs: this.lastSyncMs,
      devices: this.devices,
      problems: [...this.problems].map(([file, code]) => ({ file, code })),
      fatal: fatal ? { code: fatal.code, file: fatal.file } : null,
    };
  }

  async checkManifest(entries) {
    const manifest = entries.find((entry) => entry.name === MANIFEST_NAME);
    if (!manifest) {
      // A folder emptied or replaced: the space is laid out again from what this device holds.
      await this.transport.writeOwn(MANIFEST_NAME, new TextEncoder().encode(this.space.manifestText));
      return;
    }
    const mark = `${manifest.size}/${manifest.mtimeMs}`;
    if (this.seen.get(MANIFEST_NAME) === mark) return;
    const text = new TextDecoder().decode(await this.transport.read(MANIFEST_NAME));
    const { spaceId } = parseManifest(text);
    if (spaceId !== this.space.spaceId) throw new SyncProblem('other-space', MANIFEST_NAME);
    this.seen.set(MANIFEST_NAME, mark);
  }

  // Every other device's file that changed since it was last read, opened; a file that fails is
  // named and left out. A file gone from the folder is forgotten, and removes nothing.
  async readOthers(entries, onProgress) {
    const present = new Set(entries.map((entry) => entry.name));
    for (const name of [...this.seen.keys()]) if (!present.has(name)) this.seen.delete(name);
    for (const name of [...this.problems.keys()]) if (!present.has(name)) this.problems.delete(name);
    const changed = entries.filter(({ name, size, mtimeMs }) => {
      const id = deviceIdOfName(name);
      return id !== null && id !== this.deviceId && this.seen.get(name) !== `${size}/${mtimeMs}`;
    });
    const updates = [];
    for (const [index, { name, size, mtimeMs }] of changed.entries()) {
      onProgress({ step: 'read', done: index, total: changed.length });
      try {
        const file = await this.transport.read(name);
        updates.push({ name, update: await openDeviceFile(this.key, this.space.spaceId, deviceIdOfName(name), file, name) });
        this.problems.delete(name);
      } catch (error) {
        const problem = asProblem(error, name);
        // A file that went away between the listing and the read is no fault of anyone's.
        if (problem.code === 'not-found') continue;
        this.problems.set(name, problem.code);
      }
      this.seen.set(name, `${size}/${mtimeMs}`);
    }
    return updates;
  }

  // The other devices' states merged into a copy; the records take what changed, and only then the
  // copy becomes this device's document. Records that cannot be stored leave everything as it was.
  async mergeUpdates(updates, onProgress) {
    const fork = forkReplica(this.doc);
    const changed = new Set();
    fork.on('afterTransaction', (transaction) => {
      for (const member of changedMembers(fork, transaction)) changed.add(member);
    });
    for (const [index, { name, update }] of updates.entries()) {
      onProgress({ step: 'merge', done: index, total: updates.length });
      try {
        mergeInto(fork, update);
      } catch {
        this.problems.set(name, 'damaged');
      }
    }
    const members = [...changed];
    if (members.length > 0) {
      const current = this.records.values(members);
      const change = {};
      for (const member of members) {
        const after = readMember(fork, member);
        if (sameMember(member, current[member], after)) continue;
        const { merge } = MERGE_TABLE[member];
        const removed =
          merge === 'rows'
            ? removedRows(rowsOf(this.doc, member), rowsOf(fork, member))
            : merge === 'entries'
              ? removedEntries(current[member], after)
              : 0;
        change[member] = { before: current[member], after, removed };
      }
      const live = liveRows(fork);
      const before = liveRows(this.doc);
      const dropped = [...this.touched].filter((id) => before.has(id) && !live.has(id));
      const names = Object.keys(change);
      if (names.length > 0) {
        const revisions = names.map((member) => this.records.revision(member));
        if (needsBackup(change, dropped.length) && !(await this.backup(BEFORE_SYNC))) {
          throw new SyncProblem('backup-failed');
        }
        // The records may have changed while the backup was written: their changes go in first.
        if (names.some((member, at) => this.records.revision(member) !== revisions[at])) {
          fork.destroy();
          this.pushLocal();
          return this.mergeUpdates(updates, onProgress);
        }
        const values = Object.fromEntries(names.map((member) => [member, change[member].after]));
        try {
          this.records.apply(values, names);
        } catch {
          throw new SyncProblem('storage-full');
        }
        for (const member of names) this.pushed.set(member, this.records.revision(member));
      }
      for (const id of dropped) this.touched.delete(id);
    }
    this.doc = fork;
  }

  // Written when the state moved on since the last write, or when the file in the folder is not
  // the one this device wrote (gone, rolled back, replaced): only this device writes it.
  async writeOwn(entries) {
    const own = entries.find((entry) => entry.name === this.ownName);
    const vector = stateVectorText(this.doc);
    const intact = own && this.written && own.size === this.written.size && own.mtimeMs === this.written.mtimeMs;
    if (intact && this.written.vector === vector) return;
    const file = await sealDeviceFile(this.key, this.space.spaceId, this.deviceId, replicaState(this.doc));
    await this.transport.writeOwn(this.ownName, file);
    // The time the folder gives the file is known only from a listing.
    const listed = (await this.transport.list()).find((entry) => entry.name === this.ownName);
    this.written = { size: file.length, vector, mtimeMs: listed?.mtimeMs ?? null, atMs: this.now() };
  }

  deviceList(entries) {
    const names = deviceNames(this.doc);
    const seen = new Map();
    for (const { name, mtimeMs } of entries) {
      const id = deviceIdOfName(name);
      if (id) seen.set(id, mtimeMs);
    }
    const ids = new Set([...names.keys(), ...seen.keys()]);
    return [...ids]
      .map((id) => ({
        id,
        name: names.get(id) ?? '',
        own: id === this.deviceId,
        seenMs: id === this.deviceId ? (this.written?.atMs ?? seen.get(id) ?? null) : (seen.get(id) ?? null),
      }))
      .sort((a, b) => Number(b.own) - Number(a.own) || (b.seenMs ?? 0) - (a.seenMs ?? 0));
  }
}
