// The profile as the guide leaves it: the four fields typed on step 2, or an empty profile when
// the guide is skipped before any name was stored.
import { AppState } from '../records/app-state.js';
import { storeProfileFields } from '../records/profile.js';
import { update } from '../records/write.js';
import { GUIDE_FIELD_IDS, hasProfileName } from './guide-steps.js';

// Dates are kept as the date inputs give them; texts are trimmed.
const UNTRIMMED = new Set(['birthday', 'startDate']);

function guideInputs() {
  const fields = {};
  for (const [field, id] of GUIDE_FIELD_IDS) {
    const value = document.getElementById(id)?.value ?? '';
    fields[field] = UNTRIMMED.has(field) ? value : value.trim();
  }
  return fields;
}

// Stores the typed fields; fields the guide does not ask for (the gender) keep what they had.
export function saveGuideProfile() {
  storeProfileFields(guideInputs());
}

// Skipping leaves a named profile alone; otherwise an empty profile is stored in its place.
export function keepProfileOnSkip() {
  if (hasProfileName(AppState.profile)) return;
  update('profile', () => ({}));
}
