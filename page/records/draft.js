// The settings page's draft: deep copies of the editable members, taken on first need and living
// until the page closes. The header shows the draft while there is one. Storing it is the
// writer's job (write.js): the draft itself never touches storage.
import { AppState } from './app-state.js';
import { DRAFT_MEMBERS } from './keys.js';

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

// Forgets the draft, as at a fresh page start.
export function discardDraft() {
  draft = null;
}

// What the header shows: the draft's schedule and profile while a draft exists, else the records'.
export function shownRecords() {
  return draft ?? AppState;
}
