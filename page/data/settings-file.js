// The settings file that export writes and import reads: its marks and its members, in the order
// the file lists them and an import writes them.
export const FILE_TYPE = 'qingribu_settings_export';
export const FILE_VERSION = 1;
export const FILE_MEMBERS = Object.freeze([
  'schedule',
  'tasks',
  'alarms',
  'shortTermMilestones',
  'readingPlans',
  'profile',
  'taskCheck',
  'reading',
  'milestoneDone',
]);
export const FILE_MIME_TYPE = 'application/json';
