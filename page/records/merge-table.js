// How each record member merges when a family's devices sync, beside the member table (members.js):
// a new member gets a row here too. The sync layer keeps each member in one named part of its
// merged document; the records and the export file keep their own shape.
//   rows:     a list of rows, each with an identity of its own kept by the sync layer; a row's
//             fields merge one by one. `fields` is the order a row's fields are written back in.
//   entries:  a list whose entries are only added or deleted, each deletion removing that entry.
//   per-day-and-task: a map of day → { task id → value }, merged per day and task.
//   per-key:  a map merged per key (milestones reached, by milestone).
//   fields:   one object merged per field (the profile).
// join: what a device that joins a space with records of its own does with them: "adopt" takes the
// space's value (so two sets of sample rows never double up), "merge" adds its own to the space's.
export const MERGE_TABLE = Object.freeze({
  schedule: { part: 's', merge: 'rows', join: 'adopt', fields: ['time', 'content', 'emoji', 'type'] },
  tasks: { part: 't', merge: 'rows', join: 'adopt', fields: ['id', 'name', 'target', 'emoji'], identity: 'id' },
  alarms: { part: 'a', merge: 'rows', join: 'adopt', fields: ['time', 'content', 'enabled', 'repeat'] },
  shortTermMilestones: { part: 'g', merge: 'rows', join: 'adopt', fields: ['date', 'name'] },
  readingPlans: {
    part: 'b',
    merge: 'rows',
    join: 'adopt',
    fields: ['id', 'name', 'mode', 'daily', 'total', 'startDate'],
    identity: 'id',
  },
  profile: { part: 'p', merge: 'fields', join: 'adopt' },
  taskCheck: { part: 'c', merge: 'per-day-and-task', join: 'merge' },
  reading: { part: 'r', merge: 'entries', join: 'merge' },
  milestoneDone: { part: 'm', merge: 'per-key', join: 'merge' },
});

export const SYNCED_MEMBERS = Object.freeze(Object.keys(MERGE_TABLE));

// Kept per device and never synced: the theme, the desktop switches (kept by the host), the storage
// hint, the backups, the settings draft, and this device's own sync settings.
