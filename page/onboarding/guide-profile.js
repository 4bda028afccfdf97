// The profile as the guide leaves it: the four fields typed on step 2, or an empty profile when
// the guide is skipped before any name was stored.
import { isRecord } from '../foundation/record-values.js';
import { AppState } from '../records/app-state.js';
import { ensureDraft } from '../records/draft.js';
import { saveMember } from '../records/persist.js';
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

// Writes the typed fields into the draft's profile and stores a copy of it, so fields the guide
// does not ask for (the gender) keep what the draft had.
export function saveGuideProfile() {
  const draft = ensureDraft();
  if (!isRecord(draft.profile)) draft.profile = {};
  Object.assign(draft.profile, guideInputs());
  AppState.profile = structuredClone(draft.profile);
  saveMember('profile');
}

// Skipping leaves a named profile alone; otherwise an empty profile is stored in its place.
export function keepProfileOnSkip() {
  if (hasProfileName(AppState.profile)) return;
  AppState.profile = {};
  saveMember('profile');
}
