// The guide's choice of a starting plan: the sample summer plan or five empty lists.
import { freshPreset } from '../foundation/presets.js';
import { getDraft, snapshotDraft } from '../records/draft.js';
import { PRESET_MEMBERS } from '../records/keys.js';
import { replaceMembers } from '../records/write.js';

// The five planning lists for a choice; anything but "blank" is the sample plan. Pure.
function demoLists(choice) {
  const lists = {};
  for (const list of PRESET_MEMBERS) lists[list] = choice === 'blank' ? [] : freshPreset(list);
  return lists;
}

// Replaces the five lists, all or nothing (a failed write is thrown and changes nothing), and
// retakes an open draft so the settings page shows them. Check-ins, milestone marks, the reading
// log, the profile and the theme stay as they are.
export function applyDemoChoice(choice) {
  replaceMembers(demoLists(choice), PRESET_MEMBERS);
  if (getDraft()) snapshotDraft();
}
