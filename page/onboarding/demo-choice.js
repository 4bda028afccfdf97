// The guide's choice of a starting plan: the sample summer plan or five empty lists.
import { PRESET_LISTS, freshPreset } from '../foundation/presets.js';
import { AppState } from '../records/app-state.js';
import { getDraft, snapshotDraft } from '../records/draft.js';
import { saveMember } from '../records/persist.js';

// The five planning lists for a choice; anything but "blank" is the sample plan. Pure.
export function demoLists(choice) {
  const lists = {};
  for (const list of PRESET_LISTS) lists[list] = choice === 'blank' ? [] : freshPreset(list);
  return lists;
}

// Replaces the five lists, stores them, and retakes an open draft so the settings page shows
// them. Check-ins, milestone marks, the reading log, the profile and the theme stay as they are.
export function applyDemoChoice(choice) {
  Object.assign(AppState, demoLists(choice));
  for (const list of PRESET_LISTS) saveMember(list);
  if (getDraft()) snapshotDraft();
}
