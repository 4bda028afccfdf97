// The only writer of records. A writer elsewhere says what changes; this module changes the
// records, stores them and keeps an open settings draft in step, so no saved draft brings an old
// entry back and no view has to know where a member lives.
import { AppState } from './app-state.js';
import { ensureDraft, getDraft } from './draft.js';
import { DRAFT_MEMBERS, STORAGE_HINT_KEY, STORAGE_KEYS, SYNC_KEY, THEME_KEY } from './keys.js';
import { putBackStoredText, readStoredText, storedLength, trySaveStored, writeStored } from './storage.js';
import { noteWrite } from './write-outcome.js';

// `change(value)` mutates the member's value in place, or returns a replacement. It is applied to
// the records, which are stored, then likewise to an open draft's copy when the draft holds the
// member, so it must find its entry there by the entry's own identity (time and content, plan id …),
// never by the records' object. Returns false when storage refused the write: the user is told
// then (see write-outcome.js) and the records in memory keep the change, so the page goes on.
// A large member is stored once the change is on screen (see writeLargeLater), and true returned.
export function update(member, change) {
  bumpRevision(member);
  applyTo(AppState, member, change);
  const stored = storeMember(member);
  const draft = getDraft();
  if (draft && Object.hasOwn(draft, member)) applyTo(draft, member, change);
  return stored;
}

// Counts the writes of each member, so a view can keep what it derived from one (an index, a
// sort) until the member changes.
const revisions = new Map();

function bumpRevision(member) {
  revisions.set(member, (revisions.get(member) ?? 0) + 1);
}

export function revisionOf(member) {
  return revisions.get(member) ?? 0;
}

function applyTo(holder, member, change) {
  const replacement = change(holder[member]);
  if (replacement !== undefined) holder[member] = replacement;
}

// Turning a member into text and handing it to storage costs in proportion to its history: a few
// milliseconds for years of check-ins or reading log (over LARGE_TEXT), 20–80 ms for a log of a
// hundred thousand entries. Such a write waits until the frame showing the change is painted, so
// the user sees the answer first; one write then stores however many changes came meanwhile. A
// summer's records, far smaller, are stored at once.
export const LARGE_TEXT = 64 * 1024;

// member → cancels its put-off write
const pending = new Map();
// `schedule(run)` runs `run` later and returns a function that cancels it, or returns null when
// it cannot wait (the write is then made at once). Until start-up sets it, nothing waits.
let schedule = () => null;

export function writeLargeLater(scheduler) {
  schedule = scheduler;
}

function storeMember(member) {
  if (pending.has(member)) return true;
  if (storedLength(STORAGE_KEYS[member]) >= LARGE_TEXT) {
    const cancel = schedule(() => {
      pending.delete(member);
      storeNow(member);
    });
    if (cancel) {
      pending.set(member, cancel);
      return true;
    }
  }
  return storeNow(member);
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
  for (const [member, cancel] of [...pending]) {
    pending.delete(member);
    cancel();
    storeNow(member);
  }
}

// Replaces several members at once (import, restore defaults, Save settings, the guide's plan),
// all or nothing: writes `values[member]` for each member of `members`, in that order. When a
// write fails, the keys already written get their earlier text back, the records stay as they
// were, and the error is thrown. On success the records hold the new values as stored, so they
// never hold what the next start would not read back (numbers beyond the JSON range come back as
// null), and share no object with `values`.
export function replaceMembers(values, members) {
  flushWrites();
  const written = [];
  try {
    for (const member of members) {
      const key = STORAGE_KEYS[member];
      const before = readStoredText(key);
      const text = writeStored(key, values[member]);
      written.push({ member, key, before, text });
    }
  } catch (error) {
    for (const { key, before } of written.reverse()) putBackStoredText(key, before);
    throw error;
  }
  for (const { member, key, text } of written) {
    bumpRevision(member);
    AppState[member] = JSON.parse(text);
    noteWrite(key, true);
  }
}

// Save settings: the draft's members become the records, all or nothing. False when storage
// refused them; the records and storage then stay as they were and the draft keeps the edits.
export function commitDraft(members = DRAFT_MEMBERS) {
  try {
    replaceMembers(ensureDraft(), members);
    return true;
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
    return true;
  }
  return trySaveStored(SYNC_KEY, value);
}
