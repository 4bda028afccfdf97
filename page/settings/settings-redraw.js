// After an edit of the draft's structure (add, delete, category, picker choice, reorder, revert):
// the editors again, and the header, which shows the draft's schedule and profile.
import { redrawHeader } from '../shell/views.js';
import { collectSettingsRows } from './collect-rows.js';
import { closeAllPickers } from './pickers/panels.js';
import { renderSettingsPage } from './settings-view.js';

// Before the draft is changed: the edit in the focused field is committed (its change event),
// then every typed value is collected, so the rebuild shows nothing older than what was typed.
export function startStructuralEdit(doc = document) {
  const active = doc.activeElement;
  if (active?.matches?.('#tab-settings input, #tab-settings select')) active.blur();
  collectSettingsRows(doc);
}

export function redrawSettings(doc = document) {
  closeAllPickers();
  renderSettingsPage(doc);
  redrawHeader();
}
