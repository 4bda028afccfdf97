// The one way in for changes of the records made elsewhere: by another tab or window of the page
// (its writes reach this one through the storage event) or, through a sync, on another device.
//
// Such a change is made like a change here: through the records' one writer, all or nothing,
// repaired as at start-up; changes of this page not yet stored are made again on it. An open
// settings draft keeps its unsaved edits: it becomes the new records with the user's changed rows
// and fields made again on them, so a later "保存设置" stores only what the user changed. Whoever
// shows records (registered with onExternalChange) redraws once the running script returns.
import { MEMBERS, STORAGE_KEYS } from './keys.js';
import { takeChanges, takeStoredChanges } from './write.js';

export { onExternalChange } from './change-hooks.js';

// `members` maps member names (schedule, tasks, … as in the export file) to their new values, as
// storage or an export file would hold them; names that are no member are ignored. They are
// stored, all or nothing: when storage refuses, the error is thrown and nothing has changed.
// Returns the names of the members that changed (a value equal to the stored one changes nothing).
// Listeners of stored writes (onWritten) hear of each with `external` true, so a sync can tell
// the changes it brought from the user's own. `fresh`: see takeChanges.
export function applyExternalChange(members, { fresh = false } = {}) {
  return takeChanges(members ?? {}, { fresh });
}

const MEMBER_OF_KEY = new Map(MEMBERS.map((member) => [STORAGE_KEYS[member], member]));

// Another tab wrote storage: `key` is the key it changed, or null when it cleared storage. The
// members under the changed keys are taken from storage, as they are stored there now. Returns
// the members that changed.
export function followStoredChange(key) {
  if (key === null || key === undefined) return takeStoredChanges(MEMBERS);
  const member = MEMBER_OF_KEY.get(key);
  return member ? takeStoredChanges([member]) : [];
}
