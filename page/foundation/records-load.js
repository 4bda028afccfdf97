// Start-up load and repair of AppState from local storage, with the presets standing in for
// missing or unusable data. Nothing is written back: a repaired member reaches storage with its
// next ordinary write.
import { AppState, STORAGE_KEYS } from './app-state.js';
import { normalizeAlarms } from './normalize-alarms.js';
import { freshPreset } from './presets.js';
import { loadStored } from './storage.js';

// loadStored's fallback for "absent, empty or not JSON"; never equal to any parsed value.
const UNREADABLE = Symbol('unreadable');

function read(member) {
  return loadStored(STORAGE_KEYS[member], UNREADABLE);
}

// A stored list stays as it is (an empty one included); anything else gives the preset list.
function listOrPreset(member) {
  const value = read(member);
  return Array.isArray(value) ? value : freshPreset(member);
}

function orFallback(value, fallback) {
  return value === UNREADABLE ? fallback() : value;
}

// Log entries that name no plan cannot be shown or counted anywhere.
function hasBookId(entry) {
  return entry != null && entry.bookId != null && entry.bookId !== '';
}

export function loadAppState() {
  AppState.schedule = listOrPreset('schedule');
  AppState.tasks = listOrPreset('tasks');
  AppState.alarms = normalizeAlarms(orFallback(read('alarms'), () => freshPreset('alarms')));
  AppState.taskCheck = orFallback(read('taskCheck'), () => ({}));
  const reading = read('reading');
  AppState.reading = Array.isArray(reading) ? reading.filter(hasBookId) : [];
  AppState.milestoneDone = orFallback(read('milestoneDone'), () => ({}));
  AppState.shortTermMilestones = orFallback(read('shortTermMilestones'), () => freshPreset('shortTermMilestones'));
  AppState.readingPlans = listOrPreset('readingPlans');
  AppState.profile = orFallback(read('profile'), () => null);
  return AppState;
}
