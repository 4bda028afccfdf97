// The data card's buttons and its hidden file input, each concern one listener on the document.
import { exportSettings } from './export-settings.js';
import { importChosenFile } from './import-settings.js';
import { restoreDefaults } from './restore-defaults.js';

const wired = new WeakSet();

const ACTIONS = {
  exportSettings: () => exportSettings(),
  // The input's own file chooser, filtered by its accept attribute to JSON files.
  importSettings: (doc) => doc.getElementById('importFile')?.click(),
  restoreDefaults: () => restoreDefaults(),
};

export function wireDataCard(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', (event) => {
    const button = event.target?.closest?.('#exportSettings, #importSettings, #restoreDefaults');
    if (button) ACTIONS[button.id](doc);
  });
  doc.addEventListener('change', (event) => {
    if (event.target?.id === 'importFile') importChosenFile(event.target);
  });
}
