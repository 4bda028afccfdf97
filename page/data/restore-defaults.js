// The data card's restore defaults: the plan back to the presets, the reading log and theme kept.
import { snapshotDraft } from '../records/draft.js';
import { RESTORED_MEMBERS } from '../records/keys.js';
import { repairRecords } from '../records/repair.js';
import { failureText } from '../records/write-failure.js';
import { replaceMembers } from '../records/write.js';
import { redrawAll } from '../shell/views.js';
import { guarded } from '../backups/backup-guard.js';
import { BACKUP_REASONS } from '../backups/backup-rules.js';

export const RESTORE_QUESTION =
  '恢复默认设置会把作息表、每日任务、闹钟、里程碑、档案重置为出厂值。\n' +
  '打卡记录与连续打卡天数将清空，阅读记录保留。确定继续吗？';
const RESTORE_DONE = '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）';
const RESTORE_FAILED = '恢复默认失败：';

// True when the defaults were restored; where backups are kept, a promise of it (the records
// are backed up first, and a failed backup asks before anything changes).
export function restoreDefaults() {
  if (!window.confirm(RESTORE_QUESTION)) return false;
  return guarded(BACKUP_REASONS.restoreDefaults, replaceWithDefaults);
}

function replaceWithDefaults() {
  try {
    // What empty storage gives: the presets, no profile, no check-ins or milestone marks.
    replaceMembers(repairRecords({}), RESTORED_MEMBERS);
  } catch (error) {
    window.alert(RESTORE_FAILED + failureText(error));
    return false;
  }
  snapshotDraft();
  redrawAll();
  window.alert(RESTORE_DONE);
  return true;
}
