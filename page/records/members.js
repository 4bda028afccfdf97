// The one table of record members, in their fixed order — the order the export file lists them and
// every all-or-nothing write stores them. Each row says where the member is stored, who else holds
// it (the settings draft, the export file, restore defaults, the guide's starting plan) and how a
// raw stored value (undefined when the key is absent or unreadable) becomes the record the views
// and writers expect. A new member is one row here.
import { freshPreset } from '../foundation/presets.js';
import { isRecord } from '../foundation/record-values.js';
import { normalizeAlarms } from './normalize-alarms.js';

// A stored list stays as it is (an empty one included); anything else gives the preset list.
const listOrPreset = (member) => (value) => (Array.isArray(value) ? value : freshPreset(member));

// Absent or unreadable gives the fallback; a value that was read goes through `repair`.
const absentOr = (fallback, repair) => (value) => (value === undefined ? fallback() : repair(value));

// A map, a list or a profile of another kind can only come from outside the program; the views and
// writers are given what they expect instead, so none of them has to mend it.
const mapOrEmpty = (value) => (isRecord(value) ? value : {});
const listOrEmpty = (value) => (Array.isArray(value) ? value : []);

// Log entries that name no plan cannot be shown or counted anywhere.
const hasBookId = (entry) => entry != null && entry.bookId != null && entry.bookId !== '';

// draft: the settings page edits it in its draft, and saveOrder places it among the members Save
// settings stores; inFile: the export file holds it and an import
// replaces it; restored: restore defaults puts back what empty storage gives; preset: one of the
// planning lists the guide's starting-plan choice replaces; kind: what a file's member must be
// (a list of records, a map, a record); label: its name for the user.
const planList = { draft: true, inFile: true, restored: true, preset: true, kind: 'list' };
const log = { draft: false, inFile: true, restored: true, preset: false, kind: 'map' };

export const MEMBER_TABLE = Object.freeze({
  schedule: { key: 'qingribu_schedule_v1', ...planList, label: '作息表', saveOrder: 1, repair: listOrPreset('schedule') },
  tasks: { key: 'qingribu_tasks_v1', ...planList, label: '每日任务', saveOrder: 2, repair: listOrPreset('tasks') },
  alarms: {
    key: 'qingribu_alarms_v1',
    ...planList,
    label: '闹钟',
    saveOrder: 3,
    repair: (value) => normalizeAlarms(value === undefined ? freshPreset('alarms') : value),
  },
  shortTermMilestones: {
    key: 'qingribu_shortterm_v1',
    ...planList,
    label: '里程碑',
    saveOrder: 5,
    repair: absentOr(() => freshPreset('shortTermMilestones'), listOrEmpty),
  },
  readingPlans: { key: 'qingribu_readingplans_v1', ...planList, label: '阅读计划', saveOrder: 4, repair: listOrPreset('readingPlans') },
  profile: {
    key: 'qingribu_profile_v1',
    draft: true,
    saveOrder: 6,
    inFile: true,
    restored: true,
    preset: false,
    kind: 'record',
    label: '档案',
    repair: absentOr(() => null, (value) => (isRecord(value) ? value : null)),
  },
  taskCheck: { key: 'qingribu_taskcheck_v1', ...log, label: '打卡记录', repair: absentOr(() => ({}), mapOrEmpty) },
  // Restore defaults keeps the reading log: it is the child's own history, not a setting.
  reading: {
    key: 'qingribu_reading_v1',
    ...log,
    kind: 'list',
    label: '阅读记录',
    restored: false,
    repair: (value) => (Array.isArray(value) ? value.filter(hasBookId) : []),
  },
  milestoneDone: { key: 'qingribu_milestone_v1', ...log, label: '里程碑完成记录', repair: absentOr(() => ({}), mapOrEmpty) },
});
