// Whether the settings page holds edits not yet saved: what was typed counts, so it is put into
// the draft first (when the editors show that draft). Without a draft nothing was edited.
import { draftHasEdits, getDraft } from '../records/draft.js';
import { collectSettingsRows } from './collect-rows.js';
import { showsDraft } from './settings-view.js';

// Puts what the editors' fields hold into the draft they were drawn from.
export function collectShownDraft(doc = document) {
  if (showsDraft(doc)) collectSettingsRows(doc);
}

export function hasUnsavedSettings(doc = document) {
  if (!getDraft()) return false;
  collectShownDraft(doc);
  return draftHasEdits();
}
