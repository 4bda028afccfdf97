// The data card's note that the browser did not promise to keep this page's storage: shown after a
// refusal, and counted as seen (never shown again) once it has actually been on screen.
import { STORAGE_HINT_KEY } from '../records/keys.js';
import { loadStored } from '../records/storage.js';
import { storeStorageHintSeen } from '../records/write.js';

const storageHintSeen = () => loadStored(STORAGE_HINT_KEY, false) === true;

const STORAGE_HINT_TEXT =
  '这个浏览器没有答应一直保留本页的数据，空间紧张时记录可能被清除。请时常点上面的“⬇️ 导出”保存一份备份，记录就不会丢。';

export function showStorageHint(doc = document) {
  if (storageHintSeen() || doc.getElementById('storageHint')) return null;
  const card = doc.getElementById('exportSettings')?.closest('.set-group');
  if (!card) return null;
  const hint = doc.createElement('p');
  hint.id = 'storageHint';
  hint.className = 'hint storage-hint';
  hint.setAttribute('role', 'note');
  hint.textContent = STORAGE_HINT_TEXT;
  card.append(hint);
  markSeenWhenVisible(hint);
  return hint;
}

// The settings view may be closed when the refusal comes; the hint counts as seen only once its
// view is open and it is in the window.
function markSeenWhenVisible(hint) {
  const Observer = globalThis.IntersectionObserver;
  if (typeof Observer !== 'function') {
    storeStorageHintSeen();
    return;
  }
  const observer = new Observer((entries) => {
    if (!entries.some((entry) => entry.isIntersecting)) return;
    observer.disconnect();
    storeStorageHintSeen();
  });
  observer.observe(hint);
}
