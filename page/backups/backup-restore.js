// "恢复" of one backup: after a confirmation, the backup's text goes the import's way (all or
// nothing), with a backup of the records it replaces taken first.
import { AppState } from '../records/app-state.js';
import { backupBefore } from './backup-guard.js';
import { RESTORE_BACKUP_DONE, RESTORE_BACKUP_FAILED, RESTORE_BACKUP_QUESTION, BACKUP_REASONS, failureReason } from './backup-rules.js';
import { backupService } from './backup-service.js';
import { parseSettingsFile } from '../settings-file/import-rules.js';
import { failureText } from '../records/write-failure.js';
import { replaceWithImport } from '../settings-file/replace-with-file.js';

// `row` is the list's row (its id, when and why). Resolves to true when the records were replaced.
export async function restoreBackup(row) {
  const service = backupService();
  if (!service || !row?.id) return false;
  if (!window.confirm(RESTORE_BACKUP_QUESTION(row))) return false;
  let file;
  try {
    file = parseSettingsFile(await service.read(row.id));
  } catch (error) {
    window.alert(RESTORE_BACKUP_FAILED + failureReason(error));
    return false;
  }
  if (!(await backupBefore(BACKUP_REASONS.restoreBackup))) return false;
  try {
    replaceWithImport(file, AppState);
  } catch (error) {
    window.alert(RESTORE_BACKUP_FAILED + failureText(error));
    return false;
  }
  window.alert(RESTORE_BACKUP_DONE);
  return true;
}
