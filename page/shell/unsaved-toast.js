// The toast that tells the user a change was not stored (storage full or refused); the records
// report it, the shell shows it.
import { onUnsaved } from '../records/write-outcome.js';
import { showToast } from './toast.js';

export const UNSAVED_MESSAGE = '存储空间已满，刚才的修改没有保存。请先导出数据备份，再删掉一些旧记录。';
const NOTICE_MS = 6000;

let registered = false;

export function toastUnsavedChanges() {
  if (registered) return;
  registered = true;
  onUnsaved(() => showToast(UNSAVED_MESSAGE, NOTICE_MS));
}
