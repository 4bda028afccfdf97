// Raw stored values → records. Pure: the same rules serve start-up and an imported file.
// `raw[member]` is the parsed stored value, or undefined when the key is absent or unreadable.
import { freshPreset } from '../foundation/presets.js';
import { isRecord } from '../foundation/record-values.js';
import { normalizeAlarms } from './normalize-alarms.js';

// Log entries that name no plan cannot be shown or counted anywhere.
function hasBookId(entry) {
  return entry != null && entry.bookId != null && entry.bookId !== '';
}

// A stored list stays as it is (an empty one included); anything else gives the preset list.
function listOrPreset(value, member) {
  return Array.isArray(value) ? value : freshPreset(member);
}

function absentOr(value, fallback, repair) {
  return value === undefined ? fallback() : repair(value);
}

// A map or a profile of another kind can only come from outside the program; the views and writers
// are given what they expect instead, so none of them has to mend it.
const mapOrEmpty = (value) => (isRecord(value) ? value : {});

export function repairRecords(raw = {}) {
  return {
    schedule: listOrPreset(raw.schedule, 'schedule'),
    tasks: listOrPreset(raw.tasks, 'tasks'),
    alarms: normalizeAlarms(absentOr(raw.alarms, () => freshPreset('alarms'), (value) => value)),
    taskCheck: absentOr(raw.taskCheck, () => ({}), mapOrEmpty),
    reading: Array.isArray(raw.reading) ? raw.reading.filter(hasBookId) : [],
    milestoneDone: absentOr(raw.milestoneDone, () => ({}), mapOrEmpty),
    shortTermMilestones: absentOr(
      raw.shortTermMilestones,
      () => freshPreset('shortTermMilestones'),
      (value) => (Array.isArray(value) ? value : []),
    ),
    readingPlans: listOrPreset(raw.readingPlans, 'readingPlans'),
    profile: absentOr(raw.profile, () => null, (value) => (isRecord(value) ? value : null)),
  };
}
