// Whether the settings page holds edits not yet saved: what was typed counts, so it is put into
// the draft first. Without a draft nothing was edited.
import { draftHasEdits, getDraft } from '../records/draft.js';
import { collectSettingsRows } from './collect-rows.js';

export function hasUnsavedSettings(doc = document) {
  if (!getDraft()) return false;
  collectSettingsRows(doc);
  return draftHasEdits();
}
