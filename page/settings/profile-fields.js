// The profile fields (data-pf) of the settings page.
import { asText } from '../foundation/record-values.js';

function profileFields(doc) {
  return doc.querySelectorAll('#tab-settings [data-pf]');
}

// Each field shows the profile's value under its key, and is empty when the profile lacks the key:
// a field left showing an older value (after restore defaults) would be stored again by a save.
export function showProfile(profile, doc = document) {
  for (const field of profileFields(doc)) {
    const key = field.dataset.pf;
    field.value = Object.hasOwn(profile, key) ? asText(profile[key]) : '';
  }
}

// Copies every field's value, as text, into the profile under the field's key.
export function readProfileInto(profile, doc = document) {
  for (const field of profileFields(doc)) profile[field.dataset.pf] = field.value;
  return profile;
}
