// The one table of record members, in their fixed order: where each is stored, whether the
// settings page edits it in its draft, and how a raw stored value (undefined when the key is absent
// or unreadable) becomes the record the views and writers expect. A new member is one row here.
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

export const MEMBER_TABLE = Object.freeze({
  schedule: { key: 'qingribu_schedule_v1', draft: true, repair: listOrPreset('schedule') },
  tasks: { key: 'qingribu_tasks_v1', draft: true, repair: listOrPreset('tasks') },
  alarms: {
    key: 'qingribu_alarms_v1',
    draft: true,
    repair: (value) => normalizeAlarms(value === undefined ? freshPreset('alarms') : value),
  },
  taskCheck: { key: 'qingribu_taskcheck_v1', draft: false, repair: absentOr(() => ({}), mapOrEmpty) },
  reading: {
    key: 'qingribu_reading_v1',
    draft: false,
    repair: (value) => (Array.isArray(value) ? value.filter(hasBookId) : []),
  },
  milestoneDone: { key: 'qingribu_milestone_v1', draft: false, repair: absentOr(() => ({}), mapOrEmpty) },
  shortTermMilestones: {
    key: 'qingribu_shortterm_v1',
    draft: true,
    repair: absentOr(() => freshPreset('shortTermMilestones'), listOrEmpty),
  },
  readingPlans: { key: 'qingribu_readingplans_v1', draft: true, repair: listOrPreset('readingPlans') },
  profile: {
    key: 'qingribu_profile_v1',
    draft: true,
    repair: absentOr(() => null, (value) => (isRecord(value) ? value : null)),
  },
});
