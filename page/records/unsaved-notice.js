// Telling the user that a change was not stored (storage full or refused). One toast while
// anything stays unsaved: a change that writes several members, or several changes in a row
// against a full storage, tell once. When every member that failed has been stored again, the
// next failure tells again.
import { showToast } from '../shell/toast.js';

export const UNSAVED_MESSAGE = '存储空间已满，刚才的修改没有保存。请先导出数据备份，再删掉一些旧记录。';
const NOTICE_MS = 6000;

const unsaved = new Set();

// Records the outcome of writing `key`; shows the notice on the first failure of a run.
export function noteWrite(key, stored) {
  if (stored) {
    unsaved.delete(key);
    return;
  }
  if (unsaved.size === 0) showToast(UNSAVED_MESSAGE, NOTICE_MS);
  unsaved.add(key);
}

// Forgets earlier failures, as at a fresh page start (tests).
export function resetUnsavedNotice() {
  unsaved.clear();
}
