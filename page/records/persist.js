// Loading the records from local storage and writing members back, each under its own key.
import { AppState } from './app-state.js';
import { MEMBERS, STORAGE_KEYS } from './keys.js';
import { repairRecords } from './repair.js';
import { loadStored, saveStored } from './storage.js';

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

export function saveMember(member) {
  saveStored(STORAGE_KEYS[member], AppState[member]);
}

// Writes the given members (all of them by default) in the given order.
export function saveMembers(members = MEMBERS) {
  for (const member of members) saveMember(member);
}
