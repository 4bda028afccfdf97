// Another tab or window of the page writes the same storage. Its writes reach this page through
// the storage event; the records take them (records/external-change.js) and the shown view and
// header are drawn again from them, as after any change from elsewhere.
import { followStoredChange, onExternalChange } from '../records/external-change.js';
import { redrawAll } from './views.js';

const followed = new WeakSet();

function localStorageOf(win) {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

export function followOtherTabs(win = globalThis.window) {
  if (!win || followed.has(win)) return;
  followed.add(win);
  onExternalChange({ after: () => redrawAll() });
  win.addEventListener('storage', (event) => {
    // Session storage of another tab is not where records live.
    if (event.storageArea && event.storageArea !== localStorageOf(win)) return;
    followStoredChange(event.key);
  });
}
