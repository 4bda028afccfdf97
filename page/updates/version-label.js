// The update card's version line, drawn as the last step of every settings page drawing: the
// running version and the host kind, and the check button made live once.
import { versionSource } from './version-source.js';

export function renderVersionLabel() {
  const label = document.getElementById('updateVersion');
  const button = document.getElementById('checkUpdateBtn');
  const { kind, checksForUpdates, lookup } = versionSource();
  if (!checksForUpdates) {
    // A plain web page has no update channel of its own.
    if (button) button.style.display = 'none';
  } else if (button && button.dataset.bound !== '1') {
    // Marked once: the document's one click listener (update-wiring.js) answers only a marked
    // button, so however often the page is drawn, one click sends one request.
    button.dataset.bound = '1';
  }
  lookup((version) => {
    if (label) label.textContent = version + ' / ' + kind;
  });
}
