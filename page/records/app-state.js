// AppState is the only holder of records; every change is written through saveMember at once.
import { saveStored } from './storage.js';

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

export const MEMBERS = Object.freeze(Object.keys(STORAGE_KEYS));

// The chosen theme lives apart from the records, under this very key.
export const THEME_KEY = 'undefined';

export const AppState = {
  schedule: [],
  tasks: [],
  alarms: [],
  taskCheck: {},
  reading: [],
  milestoneDone: {},
  shortTermMilestones: [],
  readingPlans: [],
  profile: null,
};

export function saveMember(member) {
  saveStored(STORAGE_KEYS[member], AppState[member]);
}

const DRAFT_MEMBERS = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile'];
let draft = null;

// The settings page's draft, or null before the first snapshot.
export function getDraft() {
  return draft;
}

export function snapshotDraft() {
  const next = {};
  for (const member of DRAFT_MEMBERS) next[member] = structuredClone(AppState[member]);
  if (next.profile === null || typeof next.profile !== 'object') next.profile = {};
  draft = next;
  return draft;
}

// Tests only: forget the draft so each case starts without one.
export function resetDraftForTests() {
  draft = null;
}
