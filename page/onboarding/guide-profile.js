// The profile as the guide leaves it: the four fields typed on step 2, or an empty profile when
// the guide is skipped before any name was stored.
import { AppState } from '../records/app-state.js';
import { storeProfileFields } from '../records/profile.js';
import { update } from '../records/write.js';
import { hasProfileName } from './guide-steps.js';

// [profile field, input id, trimmed]: dates are kept as the date inputs give them.
const GUIDE_FIELDS = [
  ['name', 'guideName', true],
  ['birthday', 'guideBirthday', false],
  ['stage', 'guideStage', true],
  ['startDate', 'guideStart', false],
];

function guideInputs() {
  const fields = {};
  for (const [field, id, trimmed] of GUIDE_FIELDS) {
    const value = document.getElementById(id)?.value ?? '';
    fields[field] = trimmed ? value.trim() : value;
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
