// The settings page's draft: deep copies of the editable members, taken on first need and living
// until the page closes. The header shows the draft while there is one. Storing it is the
// writer's job (write.js): the draft itself never touches storage.
//
// The draft remembers what it was taken from (its base) and which base entry each of its entries
// is a copy of, so it knows what the user changed: that is what a save stores, and what survives
// when the records change under an open draft (another tab's save, a change from elsewhere).
import { isRecord } from '../foundation/record-values.js';
import { AppState } from './app-state.js';
import { mergeList, mergeRecord, mergeValue, sameEntry } from './draft-merge.js';
import { DRAFT_MEMBERS } from './keys.js';

let draft = null;
// member → the records' value the draft was taken from (or last brought up to date with)
let base = null;
// draft entry → the base entry it is a copy of
let origins = new WeakMap();

// The draft, or null before the first snapshot.
export function getDraft() {
  return draft;
}

const listOf = (value) => (Array.isArray(value) ? value : []);

// Entries that are objects are linked to the base entry at the same place.
function linkByPlace(mine, from) {
  if (!Array.isArray(mine) || !Array.isArray(from)) return;
  mine.forEach((entry, i) => {
    if (entry !== null && typeof entry === 'object' && from[i] !== null && typeof from[i] === 'object') origins.set(entry, from[i]);
  });
}

// Takes the draft anew from the records; unsaved edits of an earlier draft are dropped.
export function snapshotDraft() {
  const next = {};
  base = {};
  origins = new WeakMap();
  for (const member of DRAFT_MEMBERS) {
    base[member] = structuredClone(AppState[member]);
    next[member] = structuredClone(AppState[member]);
    linkByPlace(next[member], base[member]);
  }
  if (!isRecord(next.profile)) next.profile = {};
  draft = next;
  return draft;
}

export function ensureDraft() {
  return draft ?? snapshotDraft();
}

// Forgets the draft, as at a fresh page start.
export function discardDraft() {
  draft = null;
  base = null;
  origins = new WeakMap();
}

// What the header shows: the draft's schedule and profile while a draft exists, else the records'.
export function shownRecords() {
  return draft ?? AppState;
}

// The index in the base list of the entry a draft entry is a copy of, or -1 for one the user
// added. Entries that are no objects (hand-edited data) are their equal in the base.
function originIndex(member) {
  const from = listOf(base[member]);
  const places = new Map(from.map((entry, i) => [entry, i]));
  const used = new Set();
  return (entry) => {
    const origin = entry !== null && typeof entry === 'object' ? origins.get(entry) : undefined;
    let i = origin !== undefined ? (places.get(origin) ?? -1) : -1;
    if (i < 0 && (entry === null || typeof entry !== 'object')) i = from.findIndex((candidate, at) => !used.has(at) && sameEntry(candidate, entry));
    if (used.has(i)) i = -1;
    if (i >= 0) used.add(i);
    return i;
  };
}

// Whether the user changed `member` in the draft (rows added, removed, moved or edited).
function memberEdited(member) {
  const mine = draft[member];
  const from = base[member];
  if (member === 'profile') return !sameEntry(isRecord(from) ? from : {}, mine);
  if (!Array.isArray(mine) || !Array.isArray(from)) return !sameEntry(from, mine);
  if (mine.length !== from.length) return true;
  const originOf = originIndex(member);
  return mine.some((entry, m) => {
    const i = originOf(entry);
    return i !== m || !sameEntry(from[i], entry);
  });
}

// Whether the draft holds edits the records do not: typed values count once collected into it.
export function draftHasEdits() {
  return draft !== null && DRAFT_MEMBERS.some(memberEdited);
}

// A change the records' writer makes to a member (a reminder added from the Today view, a plan
// finished) is made to the draft's copy and to its base alike, so it never reads as the user's edit.
// New entries the change put into both are linked to each other.
export function changeDraft(member, change) {
  if (!draft || !Object.hasOwn(draft, member)) return;
  for (const holder of [draft, base]) {
    const replacement = change(holder[member]);
    if (replacement !== undefined) holder[member] = replacement;
  }
  if (member === 'profile' && !isRecord(draft.profile)) draft.profile = {};
  linkNewEntries(member);
}

function linkNewEntries(member) {
  const mine = draft[member];
  const from = base[member];
  if (!Array.isArray(mine) || !Array.isArray(from)) return;
  const isObject = (entry) => entry !== null && typeof entry === 'object';
  const inBase = new Set(from.filter(isObject));
  const linked = new Set(mine.filter(isObject).map((entry) => origins.get(entry)).filter((origin) => inBase.has(origin)));
  const unlinked = mine.filter((entry) => isObject(entry) && !linked.has(origins.get(entry)));
  if (unlinked.length === 0) return;
  const free = from.filter((entry) => isObject(entry) && !linked.has(entry));
  for (const entry of unlinked) {
    const at = free.findIndex((candidate) => sameEntry(candidate, entry));
    if (at >= 0) origins.set(entry, free.splice(at, 1)[0]);
  }
}

// The records' `members` changed under the draft (another tab, another device, a save): each
// member of the draft becomes the records' value with the user's edits made on it again, and the
// records' value becomes its base. Edits of other members stay as they are.
export function rebaseDraft(members) {
  if (!draft) return;
  for (const member of members) {
    if (!Object.hasOwn(draft, member)) continue;
    const theirs = AppState[member];
    const from = base[member];
    const mine = draft[member];
    const nextBase = structuredClone(theirs);
    if (member === 'profile') {
      draft.profile = mergeRecord(isRecord(from) ? from : {}, mine, isRecord(theirs) ? theirs : {});
    } else if (Array.isArray(from) && Array.isArray(mine) && Array.isArray(theirs)) {
      const merged = mergeList(member, from, mine, theirs, originIndex(member));
      draft[member] = merged.map(({ value }) => value);
      merged.forEach(({ value, theirs: t }) => {
        if (t >= 0 && value !== null && typeof value === 'object' && nextBase[t] !== null && typeof nextBase[t] === 'object') origins.set(value, nextBase[t]);
      });
    } else {
      draft[member] = mergeValue(from, mine, theirs);
      linkByPlace(draft[member], nextBase);
    }
    base[member] = nextBase;
  }
}

// After a save stored the draft's members: the draft is what the records now hold.
export function draftStored(members) {
  if (!draft) return;
  for (const member of members) {
    if (!Object.hasOwn(draft, member)) continue;
    base[member] = structuredClone(AppState[member]);
    linkByPlace(draft[member], base[member]);
  }
}
