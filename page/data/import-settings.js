// The data card's import: a chosen settings file replaces the records, all or nothing.
import { failureText } from '../records/write-failure.js';
import { backupBefore } from '../backups/backup-guard.js';
import { BACKUP_REASONS } from '../backups/backup-rules.js';
import { parseSettingsFile } from '../settings-file/import-rules.js';
import { replaceWithImport } from '../settings-file/replace-with-file.js';
import { REVERT_BEFORE_IMPORT_QUESTION } from '../settings/settings-save.js';
import { hasUnsavedSettings } from '../settings/unsaved-edits.js';

export const IMPORT_DONE = '导入成功，设置与记录已更新 ✅';
const IMPORT_FAILED = '导入失败：';

// The file's text, read as UTF-8 (a byte-order mark is dropped by the decoder).
function readFileText(file) {
  return new Promise((resolve, reject) => {
    const reader = new window.FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('无法读取文件'));
    reader.readAsText(file, 'UTF-8');
  });
}

// Reads and parses the file before anything is written; asks before unsaved settings edits are
// dropped (a no changes nothing); backs up the records it replaces (a failed backup asks first);
// then replaces them. The input is cleared in every case, so the same
// file can be chosen again. Resolves once the user has seen the outcome.
export async function importChosenFile(input) {
  const file = input.files?.[0];
  if (!file) return; // the choice was cancelled
  try {
    const parsed = parseSettingsFile(await readFileText(file));
    if (hasUnsavedSettings() && !window.confirm(REVERT_BEFORE_IMPORT_QUESTION)) return;
    if (!(await backupBefore(BACKUP_REASONS.import))) return;
    replaceWithImport(parsed);
    window.alert(IMPORT_DONE);
  } catch (error) {
    window.alert(IMPORT_FAILED + failureText(error));
  } finally {
    input.value = '';
  }
}
