// The only writer of records. A writer elsewhere says what changes; this module changes the
// records, stores them and keeps an open settings draft in step, so no saved draft brings an old
// entry back and no view has to know where a member lives.
//
// Another tab of the page writes the same storage. So a change is made to what is stored now, not
// to this tab's older copy: before each write the member is taken again from storage when its
// text there is no longer the one this tab last read or wrote, and such a change from elsewhere
// goes the one way every outside change goes (takeChanges).
import { AppState } from './app-state.js';
import { announceExternalChange, beforeExternalChange } from './change-hooks.js';
import { changeDraft, draftStored, ensureDraft, rebaseDraft } from './draft.js';
import { DRAFT_MEMBERS, MEMBERS, STORAGE_HINT_KEY, STORAGE_KEYS, SYNC_KEY, SYNC_LOG_KEY, THEME_KEY } from './keys.js';
import { MEMBER_TABLE } from './members.js';
import { KeyLog, changeNotingKeys, isMapPatch, patchInPlace, patchedCopy } from './changed-keys.js';
import { isRecord } from '../foundation/record-values.js';
import { putBackStoredText, readStoredText, storedChange, storedLength, trySaveStored, writeStored } from './storage.js';
import { noteWrite } from './write-outcome.js';

// `change(value)` mutates the member's value in place, or returns a replacement. It is applied to
// what is stored now, which is then stored, and likewise to an open draft's copy when the draft
// holds the member; it may be applied again to a newer value from another tab before it is
// stored. So it must find its entry by the entry's own identity (time and content, plan id …),
// never by the records' object. Returns false when storage refused the write: the user is told
// then (see write-outcome.js) and the records in memory keep the change, so the page goes on.
// A large member is stored once the change is on screen (see writeLargeLater), and true returned.
export function update(member, change) {
  takeStoredChanges([member]);
  let keys = null;
  try {
    keys = applyTo(AppState, member, change, keyLogs.has(member));
  } finally {
    bumpRevision(member, keys);
  }
  changeDraft(member, change);
  return storeMember(member, change);
}

// Counts the writes of each member, so a view can keep what it derived from one (an index, a
// sort) until the member changes.
const revisions = new Map();

// For the maps (check-ins by day, milestones reached): the keys each recent write may have
// changed, so a sync compares a tick's day and not years of them.
const keyLogs = new Map(MEMBERS.filter((member) => MEMBER_TABLE[member].kind === 'map').map((member) => [member, new KeyLog()]));

// `keys`: what the write may have changed of a map member, null for anything.
function bumpRevision(member, keys = null) {
  const revision = (revisions.get(member) ?? 0) + 1;
  revisions.set(member, revision);
  keyLogs.get(member)?.note(revision, keys);
}

export function revisionOf(member) {
  return revisions.get(member) ?? 0;
}

// The keys of a map member the writes after `revision` may have changed, or null when that is not
// known (see KeyLog).
export function changedKeysSince(member, revision) {
  return keyLogs.get(member)?.since(revision, revisionOf(member)) ?? null;
}

// Returns the keys the change may have changed when `noting` (see changeNotingKeys), else null.
function applyTo(holder, member, change, noting = false) {
  const { replacement, keys } = noting ? changeNotingKeys(holder[member], change) : { replacement: change(holder[member]), keys: null };
  if (replacement !== undefined) holder[member] = replacement;
  return keys;
}

// Turning a member into text and handing it to storage costs in proportion to its history: a few
// milliseconds for years of check-ins or reading log (over LARGE_TEXT), 20–80 ms for a log of a
// hundred thousand entries. Such a write waits until the frame showing the change is painted, so
// the user sees the answer first; one write then stores however many changes came meanwhile. A
// summer's records, far smaller, are stored at once.
export const LARGE_TEXT = 64 * 1024;

// member → { cancel: cancels its put-off write, changes: the changes it is to store, in order }
const pending = new Map();
// `schedule(run)` runs `run` later and returns a function that cancels it, or returns null when
// it cannot wait (the write is then made at once). Until start-up sets it, nothing waits.
let schedule = () => null;

export function writeLargeLater(scheduler) {
  schedule = scheduler;
}

function storeMember(member, change) {
  const waiting = pending.get(member);
  if (waiting) {
    waiting.changes.push(change);
    return true;
  }
  if (storedLength(STORAGE_KEYS[member]) >= LARGE_TEXT) {
    const cancel = schedule(() => writePending(member));
    if (cancel) {
      pending.set(member, { cancel, changes: [change] });
      return true;
    }
  }
  return storeNow(member);
}

// A put-off write, now: when another tab stored the member meanwhile, its value with this tab's
// changes made again on it.
function writePending(member) {
  const waiting = pending.get(member);
  if (!waiting) return;
  // Taking another tab's value stores it with these changes at once.
  takeStoredChanges([member]);
  if (!pending.has(member)) return;
  pending.delete(member);
  waiting.cancel();
  storeNow(member);
}

function storeNow(member) {
  const key = STORAGE_KEYS[member];
  const stored = trySaveStored(key, AppState[member]);
  noteWrite(key, stored);
  return stored;
}

// Makes every put-off write now: before the page goes away or is hidden, and before anything
// reads or replaces stored members.
export function flushWrites() {
  for (const member of [...pending.keys()]) writePending(member);
}

// Replaces several members at once (import, restore defaults, Save settings, the guide's plan),
// all or nothing: writes `values[member]` for each member of `members`, in that order. When a
// write fails, the keys already written get their earlier text back, the records stay as they
// were, and the error is thrown. On success the records hold the new values as stored, so they
// never hold what the next start would not read back (numbers beyond the JSON range come back as
// null), and share no object with `values`.
export function replaceMembers(values, members) {
  flushWrites();
  const written = storeAll(values, members);
  for (const { member, key, text } of written) {
    bumpRevision(member);
    AppState[member] = JSON.parse(text);
    noteWrite(key, true);
  }
}

// Writes `values[member]` for each of `members`, all or nothing: on a failure the keys already
// written get their earlier text back and the error is thrown.
// `texts`, when given, holds the members' texts already made from `values`.
function storeAll(values, members, texts = null) {
  const written = [];
  try {
    for (const member of members) {
      const key = STORAGE_KEYS[member];
      const before = readStoredText(key);
      const text = writeStored(key, values[member], texts?.get(member));
      written.push({ member, key, before, text });
    }
  } catch (error) {
    for (const { key, before } of written.reverse()) putBackStoredText(key, before);
    throw error;
  }
  return written;
}

// Save settings: what the user changed in the draft is stored, all or nothing. What another tab
// stored since is taken first, the draft's edits made again on it, so a save never puts back rows
// or fields someone else changed meanwhile. False when storage refused; the records and storage
// then stay as they were and the draft keeps the edits.
export function commitDraft(members = DRAFT_MEMBERS) {
  try {
    takeStoredChanges(members);
    replaceMembers(ensureDraft(), members);
    draftStored(members);
    return true;
  } catch {
    return false;
  }
}

// Members whose stored text another tab changed are taken from storage as a change from
// elsewhere. Returns the members taken.
export function takeStoredChanges(members = MEMBERS) {
  const values = {};
  for (const member of members) {
    const change = storedChange(STORAGE_KEYS[member]);
    if (change) values[member] = change.value;
  }
  return Object.keys(values).length === 0 ? [] : takeChanges(values, { stored: true });
}

// A change from elsewhere: `values` holds new raw values of members (as storage or a file would
// hold them). Each is repaired as at start-up; changes of this tab not yet stored are made again
// on it; unless `stored` (the values are what storage holds already) all are stored, all or
// nothing (a failure is thrown and nothing changes); then they become the records, an open draft
// is brought up to date keeping the user's edits, and whoever shows records is told. Returns the
// members changed. Values that are no member are left out, as is a member stored as it stands.
// `fresh`: the values are the caller's to give away and hold only what JSON reads back as it is
// (a sync's merge makes them so), so the records take them as they are rather than reading the
// stored text back: for years of check-ins that is most of the cost of taking a tick.
// A map member's value may be a mapPatch (see changed-keys.js), made on the records' value in place
// unless a change of this tab waits to be made again on it; with `fresh` only, and never `stored`.
export function takeChanges(values, { stored = false, fresh = false } = {}) {
  const members = MEMBERS.filter((member) => Object.hasOwn(values, member));
  const inPlace = stored ? [] : members.filter((member) => isMapPatch(values[member]) && isRecord(AppState[member]) && !pending.has(member));
  const next = {};
  for (const member of members) {
    if (inPlace.includes(member)) next[member] = AppState[member];
    else if (isMapPatch(values[member])) next[member] = patchedCopy(AppState[member], values[member]);
    else next[member] = MEMBER_TABLE[member].repair(values[member]);
  }
  const replayed = members.filter((member) => pending.has(member));
  for (const member of replayed) {
    for (const change of pending.get(member).changes) applyTo(next, member, change);
  }
  // Each member is turned into text once: to compare with the stored text, then to store. A patch
  // made in place is taken for a change.
  const made = stored ? null : new Map(members.filter((member) => !inPlace.includes(member)).map((member) => [member, JSON.stringify(next[member])]));
  const changed = stored ? members : members.filter((member) => inPlace.includes(member) || !sameAsStored(member, made.get(member)));
  if (changed.length === 0) return [];
  beforeExternalChange(changed);
  const undo = inPlace.map((member) => patchInPlace(AppState[member], values[member]));
  let texts = null;
  try {
    for (const member of inPlace) made.set(member, JSON.stringify(next[member]));
    texts = stored ? null : new Map(storeAll(next, changed, made).map(({ member, text }) => [member, text]));
  } catch (error) {
    for (const putBack of undo.reverse()) putBack();
    throw error;
  }
  for (const member of changed) {
    bumpRevision(member);
    AppState[member] = texts && !fresh ? JSON.parse(texts.get(member)) : next[member];
    if (texts) noteWrite(STORAGE_KEYS[member], true, { external: true });
  }
  rebaseDraft(changed);
  for (const member of replayed) {
    const waiting = pending.get(member);
    pending.delete(member);
    waiting.cancel();
    if (stored) storeNow(member);
  }
  announceExternalChange(changed);
  return changed;
}

function sameAsStored(member, text) {
  try {
    return readStoredText(STORAGE_KEYS[member]) === text;
  } catch {
    return false;
  }
}

// The chosen theme is no record: a refused write only means the next start shows the default.
export function storeTheme(id) {
  trySaveStored(THEME_KEY, id);
}

// Nor is the storage hint's "seen" mark: a refused write only means the hint may show once more.
export function storeStorageHintSeen() {
  trySaveStored(STORAGE_HINT_KEY, true);
}

// This device's sync settings and merged state: no record, kept per device and never exported.
// Returns false when storage refused it.
export function storeSyncSettings(value) {
  if (value === null) {
    putBackStoredText(SYNC_KEY, null);
    putBackStoredText(SYNC_LOG_KEY, null);
    return true;
  }
  return trySaveStored(SYNC_KEY, value);
}

export function storeSyncLog(value) {
  return trySaveStored(SYNC_LOG_KEY, value);
}
