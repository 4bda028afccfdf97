// The settings page works on the draft, which it takes the first time it is drawn.
import { ensureDraft } from '../records/draft.js';
import { renderVersionLabel } from '../data/version-label.js';

export function renderSettingsPage() {
  ensureDraft();
  // Always the last step of a settings drawing.
  renderVersionLabel();
}
