// Loading the records from local storage, each member from its own key.
import { AppState } from './app-state.js';
import { MEMBERS, PRESET_MEMBERS, STORAGE_KEYS, SYNC_KEY, SYNC_LOG_KEY, THEME_KEY } from './keys.js';
import { repairRecords } from './repair.js';
import { loadStored, takeStored } from './storage.js';

// Each member's parsed stored value; absent or unreadable keys are left undefined. The texts read
// are the ones the records now hold: a later other text was written by another tab.
function readStoredRecords() {
  const raw = {};
  for (const member of MEMBERS) raw[member] = takeStored(STORAGE_KEYS[member], undefined);
  return raw;
}

// Start-up: AppState from storage, repaired. Nothing is written back: a repaired member reaches
// storage with its next ordinary write.
export function loadRecords() {
  return Object.assign(AppState, repairRecords(readStoredRecords()));
}

// Whether the planning lists the guide's choice would replace are stored: the user has a plan of
// their own (or kept the sample one) that a new choice must not replace unasked.
export function hasStoredPlan() {
  return PRESET_MEMBERS.some((member) => loadStored(STORAGE_KEYS[member], undefined) !== undefined);
}

// The stored theme id, or null when none was chosen.
export function storedThemeId() {
  return loadStored(THEME_KEY, null);
}

// This device's sync settings, or null while it is in no space.
export function storedSyncSettings() {
  return loadStored(SYNC_KEY, null);
}

export function storedSyncLog() {
  return loadStored(SYNC_LOG_KEY, null);
}
