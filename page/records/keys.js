// Where each record member is stored. The key names are part of every user's stored data.
export const STORAGE_KEYS = Object.freeze({
  schedule: 'qingribu_schedule_v1',
  tasks: 'qingribu_tasks_v1',
  alarms: 'qingribu_alarms_v1',
  taskCheck: 'qingribu_taskcheck_v1',
  reading: 'qingribu_reading_v1',
  milestoneDone: 'qingribu_milestone_v1',
  shortTermMilestones: 'qingribu_shortterm_v1',
  readingPlans: 'qingribu_readingplans_v1',
  profile: 'qingribu_profile_v1',
});

// The members in their fixed order.
export const MEMBERS = Object.freeze(Object.keys(STORAGE_KEYS));

// The members the settings page edits in its draft.
export const DRAFT_MEMBERS = Object.freeze(['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile']);

// The chosen theme lives apart from the records, under this very key.
export const THEME_KEY = 'undefined';
