// The settings page's draft: deep copies of the editable members, taken on first need and living
// until the page closes. The header shows the draft while there is one.
import { AppState } from './app-state.js';
import { DRAFT_MEMBERS } from './keys.js';
import { saveMember } from './persist.js';

let draft = null;

// The draft, or null before the first snapshot.
export function getDraft() {
  return draft;
}

// Takes the draft anew from the records; unsaved edits of an earlier draft are dropped.
export function snapshotDraft() {
  const next = {};
  for (const member of DRAFT_MEMBERS) next[member] = structuredClone(AppState[member]);
  if (next.profile === null || typeof next.profile !== 'object') next.profile = {};
  draft = next;
  return draft;
}

export function ensureDraft() {
  return draft ?? snapshotDraft();
}

// Copies the draft's members into the records and stores them, in the order given; false when
// any could not be stored (the records hold them all the same).
export function commitDraft(members = DRAFT_MEMBERS) {
  const current = ensureDraft();
  let all = true;
  for (const member of members) {
    AppState[member] = structuredClone(current[member]);
    all = saveMember(member) && all;
  }
  return all;
}

// Forgets the draft, as at a fresh page start.
export function discardDraft() {
  draft = null;
}

// What the header shows: the draft's schedule and profile while a draft exists, else the records'.
export function shownRecords() {
  return draft ?? AppState;
}

// A change made outside the settings page (the bell, a fired "once" reminder, a finished reading
// plan) goes to the records, is stored at once, and is made to the same entry of an open draft
// too, so saving that draft later does not bring the old entry back. `change(list)` finds the
// entry in the list it is given by the entry's own identity (time and content, plan id …).
export function changeEverywhere(member, change) {
  const result = change(AppState[member]);
  saveMember(member);
  if (draft && draft[member] !== undefined) change(draft[member]);
  return result;
}
