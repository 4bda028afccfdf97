// The settings page works on the draft, which it takes the first time it is drawn.
import { ensureDraft } from '../records/draft.js';

export function renderSettingsPage() {
  ensureDraft();
}
