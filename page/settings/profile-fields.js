// The profile fields (data-pf) of the settings page.
import { asText } from '../foundation/record-values.js';

function profileFields(doc) {
  return doc.querySelectorAll('#tab-settings [data-pf]');
}

// Each field whose key the profile holds shows that value; a field whose key it lacks keeps what
// it shows.
export function showProfile(profile, doc = document) {
  for (const field of profileFields(doc)) {
    const key = field.dataset.pf;
    if (Object.hasOwn(profile, key)) field.value = asText(profile[key]);
  }
}

// Copies every field's value, as text, into the profile under the field's key.
export function readProfileInto(profile, doc = document) {
  for (const field of profileFields(doc)) profile[field.dataset.pf] = field.value;
  return profile;
}
