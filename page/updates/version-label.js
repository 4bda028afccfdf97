// The update card's version line, drawn as the last step of every settings page drawing: the
// running version and the host kind, and the check button made live once.
import { detectHostKind } from '../editions/host-kind.js';
import { BUILT_IN_VERSION, lookupVersion } from './version-lookup.js';

export function renderVersionLabel() {
  const label = document.getElementById('updateVersion');
  const button = document.getElementById('checkUpdateBtn');
  const kind = detectHostKind();
  if (kind === 'web') {
    // A plain web page has no update channel of its own.
    if (label) label.textContent = BUILT_IN_VERSION + ' / web';
    if (button) button.style.display = 'none';
    return;
  }
  // Marked once: the document's one click listener (update-wiring.js) answers only a marked button,
  // so however often the page is drawn, one click sends one request.
  if (button && button.dataset.bound !== '1') button.dataset.bound = '1';
  lookupVersion((version) => {
    if (label) label.textContent = version + ' / ' + kind;
  });
}
