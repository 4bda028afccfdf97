// One device's sync with its space: its own changes go into the merged document, the other
// devices' files are merged in, the records take what changed as one change, and the device's own
// file is written again when it changed something itself (see writeOwn). A file that cannot be
// read or fails its check is never merged and is named; a file that is gone removes nothing.
import { MERGE_TABLE, SYNCED_MEMBERS } from '../records/merge-table.js';
import { heldAtKeys, heldByDoc, jsonCopy, liveRows, noteChanges, patchEntries, patchMember, rowIds, writeMember, writeMemberAt } from './doc-parts.js';
import { mapPatch } from '../records/changed-keys.js';
import { SegmentedState, deviceNames, mergeInto, openReplica, stateVectorText } from './replica.js';
import { DeviceFileWriter, openDeviceFile } from './space-crypto.js';
import { MANIFEST_NAME, deviceFileName, deviceIdOfName } from './space-names.js';
import { parseManifest } from './space-manifest.js';
import { SyncProblem, asProblem } from './sync-problems.js';
import { needsBackup, removedEntries, removedRows } from './removal-rules.js';
import { isRecord } from '../foundation/record-values.js';

const BEFORE_SYNC = 'before-sync';
const SEEN_MS = 10 * 60 * 1000;

const LISTS = SYNCED_MEMBERS.filter((member) => MERGE_TABLE[member].merge === 'rows');

// Whether a map's change empties it: only a change that removes keys can, and only when the map
// holds no key it leaves.
function emptiedBy(before, entries) {
  for (const value of entries.values()) if (value !== undefined) return false;
  for (const key of Object.keys(before)) if (!entries.has(key)) return false;
  return Object.keys(before).length > 0;
}

// What tells that a listed file is unchanged since it was last read: a server's ETag where it
// gives one, else its size and time.
const markOf = (entry) => entry.etag ?? `${entry.size}/${entry.mtimeMs}`;

export class SyncSession {
  // space: { spaceId, manifestText }; records: { values(members), revision(member),
  // changedKeys(member, revision) (optional: the keys of a map the writes since `revision` may
  // have changed, or null), apply(values, members, { fresh }) } (a map's value may be a mapPatch;
  // apply throws when storage refuses, and leaves the records as they were); kept: the
  // state as the device keeps it ({ base, deltas }), when it is at hand; keep(kept, touched)
  // stores it, at once; backup(reason) takes its copy of the records at once and resolves true
  // once it is written.
  constructor({ space, deviceId, deviceName, key, transport, records, doc, kept = null, keep, backup, now, touched = [] }) {
    Object.assign(this, { space, deviceId, deviceName, key, transport, records, keep, backup, now });
    this.ownName = deviceFileName(deviceId);
    this.writer = new DeviceFileWriter(key, space.spaceId, deviceId);
    this.use(doc, kept);
    this.pushed = new Map();
    this.seen = new Map();
    this.applied = new Map();
    this.problems = new Map();
    this.touched = new Set(touched);
    this.written = null;
    // Files merged from since this device's file was last written, and whether one of them has
    // since gone, or been replaced by one that does not hold what was merged from it.
    this.mergedFrom = new Set();
    this.coverLost = false;
    this.lastSyncMs = null;
    this.devices = [];
    this.running = null;
  }

  use(doc, kept) {
    this.state?.stop();
    this.doc?.off('update', this.ownListener);
    this.doc = doc;
    this.state = new SegmentedState(doc, kept?.base, kept?.deltas);
    // Whether this device changed the document since its file was last written: merging others'
    // files alone leaves their changes in their own files.
    this.ownListener ??= (update, origin) => {
      if (origin !== 'remote') this.ownMoved = true;
    };
    this.ownMoved = true;
    doc.on('update', this.ownListener);
    this.keptVector = kept ? stateVectorText(doc) : null;
    this.keptSegments = [this.state.base, ...this.state.deltas];
  }

  // The records' changes since they last went in, as edits of the document. All members are
  // compared at the first push of a session, then only those written since; of a map, only the
  // keys the records say those writes touched, when they can say.
  pushLocal() {
    const members = SYNCED_MEMBERS.filter((member) => this.pushed.get(member) !== this.records.revision(member));
    if (members.length === 0) return;
    const values = this.records.values(members);
    this.doc.transact(() => {
      for (const member of members) {
        const keys = this.pushed.has(member) ? (this.records.changedKeys?.(member, this.pushed.get(member)) ?? null) : null;
        if (keys) writeMemberAt(this.doc, member, values[member], keys);
        else if (this.pushed.has(member) || !heldByDoc(this.doc, member, values[member])) {
          writeMember(this.doc, member, values[member], this.touched);
        }
        this.pushed.set(member, this.records.revision(member));
      }
      const names = deviceNames(this.doc);
      if (names.get(this.deviceId) !== this.deviceName) names.set(this.deviceId, this.deviceName);
    }, 'local');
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
      this.keepState();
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

  keepState() {
    const vector = stateVectorText(this.doc);
    if (vector === this.keptVector) return;
    const segments = this.state.segments();
    const [base, ...deltas] = segments;
    this.keep({ base, deltas }, [...this.touched]);
    this.keptVector = vector;
    this.keptSegments = segments;
  }

  async checkManifest(entries) {
    const manifest = entries.find((entry) => entry.name === MANIFEST_NAME);
    if (!manifest) {
      // A folder emptied or replaced: the space is laid out again from what this device holds.
      await this.transport.writeOwn(MANIFEST_NAME, new TextEncoder().encode(this.space.manifestText));
      return;
    }
    const mark = markOf(manifest);
    if (this.seen.get(MANIFEST_NAME) === mark) return;
    const text = new TextDecoder().decode(await this.transport.read(MANIFEST_NAME));
    const { spaceId } = parseManifest(text);
    if (spaceId !== this.space.spaceId) throw new SyncProblem('other-space', MANIFEST_NAME);
    this.seen.set(MANIFEST_NAME, mark);
  }

  // Every other device's file that changed since it was last read, opened, as the segments it
  // holds that were not merged from it before; a file that fails is named and left out. A file
  // gone from the folder is forgotten, and removes nothing.
  async readOthers(entries, onProgress) {
    const present = new Set(entries.map((entry) => entry.name));
    for (const map of [this.seen, this.problems, this.applied]) {
      for (const name of [...map.keys()]) if (!present.has(name)) map.delete(name);
    }
    for (const name of this.mergedFrom) if (!present.has(name)) this.coverLost = true;
    const changed = entries.filter((entry) => {
      const id = deviceIdOfName(entry.name);
      return id !== null && id !== this.deviceId && this.seen.get(entry.name) !== markOf(entry);
    });
    const updates = [];
    for (const [index, entry] of changed.entries()) {
      const { name } = entry;
      onProgress({ step: 'read', done: index, total: changed.length });
      try {
        const file = await this.transport.read(name);
        const before = this.applied.get(name) ?? null;
        const { mark, kept, fresh } = await openDeviceFile(this.key, this.space.spaceId, deviceIdOfName(name), file, name, before);
        // A file that no longer starts with what was merged from it: compacted, or an older copy.
        if (this.mergedFrom.has(name) && before !== null && kept === 0) this.coverLost = true;
        updates.push({ name, segments: fresh });
        this.applied.set(name, mark);
        this.problems.delete(name);
      } catch (error) {
        const problem = asProblem(error, name);
        if (this.mergedFrom.has(name)) this.coverLost = true;
        // A file that went away between the listing and the read is no fault of anyone's.
        if (problem.code === 'not-found') continue;
        this.problems.set(name, problem.code);
      }
      this.seen.set(name, markOf(entry));
    }
    return updates.filter((update) => update.segments.length > 0);
  }

  // The other devices' states merged in; the records take what changed, as one change. When the
  // records cannot be stored, the document goes back to the state kept on the device and the
  // files are read again at the next sync.
  async mergeUpdates(updates, onProgress) {
    const changes = new Map();
    const listener = (transaction) => noteChanges(this.doc, transaction, changes);
    const rowsBefore = new Map(LISTS.map((member) => [member, new Set(rowIds(this.doc, member))]));
    const liveBefore = liveRows(this.doc);
    this.doc.on('afterTransaction', listener);
    try {
      for (const [index, { name, segments }] of updates.entries()) {
        onProgress({ step: 'merge', done: index, total: updates.length });
        try {
          this.mergedFrom.add(name);
          for (const segment of segments) mergeInto(this.doc, segment);
        } catch {
          this.problems.set(name, 'damaged');
          this.applied.delete(name);
        }
      }
    } finally {
      this.doc.off('afterTransaction', listener);
    }
    if (changes.size === 0) return;
    const members = [...changes.keys()];
    const current = this.records.values(members);
    // Members written on this device since its push at the start of this sync: what the document
    // lacks of them is pushed at the next sync.
    const unpushed = new Set(members.filter((member) => this.pushed.get(member) !== this.records.revision(member)));
    const change = {};
    for (const member of members) {
      const keys = changes.get(member);
      // A map part is compared at the keys the merge touched only; a list or the profile whole.
      if (keys && isRecord(current[member]) ? heldAtKeys(this.doc, member, current[member], keys) : heldByDoc(this.doc, member, current[member])) continue;
      // A map's change goes to the records as the keys it changes; a list or the profile whole.
      // Either way the records take it as it is (see fresh in the records' writer): what it
      // holds of the document is a copy of its own.
      const entries = patchEntries(this.doc, member, current[member], keys);
      if (entries) {
        change[member] = { before: current[member], value: mapPatch(entries), emptied: emptiedBy(current[member], entries) };
        continue;
      }
      const after = jsonCopy(patchMember(this.doc, member, current[member], keys));
      const { merge } = MERGE_TABLE[member];
      const removed =
        merge === 'rows'
          ? removedRows(rowsBefore.get(member), new Set(rowIds(this.doc, member)))
          : merge === 'entries'
            ? removedEntries(current[member], after)
            : 0;
      change[member] = { before: current[member], after, value: after, removed };
    }
    const names = Object.keys(change);
    if (names.length === 0) return;
    const live = liveRows(this.doc);
    const dropped = [...this.touched].filter((id) => liveBefore.has(id) && !live.has(id));
    // The backup takes its copy of the records now, before they change.
    const backedUp = needsBackup(change, dropped.length) ? this.backup(BEFORE_SYNC) : null;
    try {
      this.records.apply(Object.fromEntries(names.map((member) => [member, change[member].value])), names, { fresh: true });
    } catch {
      this.rollBack();
      throw new SyncProblem('storage-full');
    }
    for (const member of names) if (!unpushed.has(member)) this.pushed.set(member, this.records.revision(member));
    for (const id of dropped) this.touched.delete(id);
    if (backedUp && !(await backedUp)) this.problems.set(BEFORE_SYNC, 'backup-failed');
    else this.problems.delete(BEFORE_SYNC);
  }

  rollBack() {
    const [base, ...deltas] = this.keptSegments ?? [];
    this.use(openReplica(base, deltas), base ? { base, deltas } : null);
    this.pushed.clear();
    this.applied.clear();
    for (const name of [...this.seen.keys()]) if (name !== MANIFEST_NAME) this.seen.delete(name);
  }

  // Written, whole, when this device changed the state since the last write, or when the file in
  // the folder is not the one this device wrote (gone, rolled back, replaced): only this device
  // writes it. A sync that only merged others' files leaves it be, since what it merged is in
  // their files, unless one of those has gone or lost it meanwhile; or the last write is older
  // than SEEN_MS, so the others still see this device come by.
  async writeOwn(entries) {
    const own = entries.find((entry) => entry.name === this.ownName);
    const vector = stateVectorText(this.doc);
    const intact = own && this.written?.mark != null && markOf(own) === this.written.mark;
    if (intact && this.written.vector === vector) return;
    if (intact && !this.ownMoved && !this.coverLost && this.now() - this.written.atMs < SEEN_MS) return;
    const file = await this.writer.seal(this.state.segments());
    await this.transport.writeOwn(this.ownName, file);
    this.ownMoved = false;
    this.coverLost = false;
    this.mergedFrom.clear();
    // The time (or ETag) the folder gives the file is known only from a listing.
    const listed = (await this.transport.list()).find((entry) => entry.name === this.ownName);
    this.written = { mark: listed && listed.size === file.length ? markOf(listed) : null, vector, atMs: this.now() };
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
