// The data card's restore defaults: the plan back to the presets, the reading log and theme kept.
import { freshPreset } from '../foundation/presets.js';
import { snapshotDraft } from '../records/draft.js';
import { replaceMembers } from '../records/replace-members.js';
import { redrawAll } from '../shell/views.js';
import { failureText } from './import-settings.js';

export const RESTORE_QUESTION =
  '恢复默认设置会把作息表、每日任务、闹钟、里程碑、档案重置为出厂值。\n' +
  '打卡记录与连续打卡天数将清空，阅读记录保留。确定继续吗？';
export const RESTORE_DONE = '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）';
export const RESTORE_FAILED = '恢复默认失败：';

// Written in this order; `reading` is not among them.
const RESTORED_MEMBERS = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile', 'milestoneDone', 'taskCheck'];

export function defaultMembers() {
  return {
    schedule: freshPreset('schedule'),
    tasks: freshPreset('tasks'),
    alarms: freshPreset('alarms'),
    shortTermMilestones: freshPreset('shortTermMilestones'),
    readingPlans: freshPreset('readingPlans'),
    profile: null,
    milestoneDone: {},
    taskCheck: {},
  };
}

// Returns true when the defaults were restored.
export function restoreDefaults() {
  if (!window.confirm(RESTORE_QUESTION)) return false;
  try {
    replaceMembers(defaultMembers(), RESTORED_MEMBERS);
  } catch (error) {
    window.alert(RESTORE_FAILED + failureText(error));
    return false;
  }
  snapshotDraft();
  redrawAll();
  window.alert(RESTORE_DONE);
  return true;
}
