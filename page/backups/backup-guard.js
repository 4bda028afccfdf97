// A backup just before an operation that replaces or removes records. When it cannot be written
// the user decides: without a yes the operation does not run.
import { AppState } from '../records/app-state.js';
import { exportText } from '../settings-file/export-file.js';
import { BACKUP_FAILED_QUESTION, failureReason } from './backup-rules.js';
import { backupService } from './backup-service.js';

// True when the operation may go ahead: the backup was written, the user said yes after it
// failed, or the page keeps no backups (a shell of another kind).
export async function backupBefore(reason) {
  const service = backupService();
  if (!service) return true;
  // The text is taken now, before anything can change the records.
  const content = exportText(AppState);
  try {
    await service.write(reason, content);
    return true;
  } catch (error) {
    return window.confirm(BACKUP_FAILED_QUESTION(failureReason(error)));
  }
}

// Runs `run` after the backup; at once (and its result as it is) where the page keeps no backups.
// Otherwise a promise of run's result, or of false when the user said no.
export function guarded(reason, run) {
  if (!backupService()) return run();
  return backupBefore(reason).then((go) => (go ? run() : false));
}
