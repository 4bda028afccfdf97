// Loading the records from local storage and writing members back, each under its own key.
import { AppState } from './app-state.js';
import { MEMBERS, STORAGE_KEYS } from './keys.js';
import { repairRecords } from './repair.js';
import { loadStored, trySaveStored } from './storage.js';
import { noteWrite } from './unsaved-notice.js';

// Each member's parsed stored value; absent or unreadable keys are left undefined.
export function readStoredRecords() {
  const raw = {};
  for (const member of MEMBERS) raw[member] = loadStored(STORAGE_KEYS[member], undefined);
  return raw;
}

// Start-up: AppState from storage, repaired. Nothing is written back: a repaired member reaches
// storage with its next ordinary write.
export function loadRecords() {
  return Object.assign(AppState, repairRecords(readStoredRecords()));
}

// Stores one member; false when it could not be stored. The user is told then (once, see
// unsaved-notice.js) and the records in memory keep the change, so the page goes on working.
export function saveMember(member) {
  const key = STORAGE_KEYS[member];
  const stored = trySaveStored(key, AppState[member]);
  noteWrite(key, stored);
  return stored;
}

// Writes the given members (all of them by default) in the given order; false when any failed.
export function saveMembers(members = MEMBERS) {
  let all = true;
  for (const member of members) all = saveMember(member) && all;
  return all;
}
