// Replacing several members at once (import, restore defaults), all or nothing: the records and
// storage change only when every write succeeded, so the user is never told of data that would be
// gone at the next start.
import { AppState } from './app-state.js';
import { STORAGE_KEYS } from './keys.js';
import { putBackStoredText, readStoredText, writeStored } from './storage.js';
import { noteWrite } from './unsaved-notice.js';

// Writes `values[member]` for each member of `order`, in that order. When a write fails, the keys
// already written get their earlier text back, AppState stays as it was, and the error is thrown.
// On success AppState holds the new values as stored, so it never holds what the next start
// would not read back (numbers beyond the JSON range come back as null).
export function replaceMembers(values, order) {
  const written = [];
  try {
    for (const member of order) {
      const key = STORAGE_KEYS[member];
      const before = readStoredText(key);
      const text = writeStored(key, values[member]);
      written.push({ member, key, before, text });
    }
  } catch (error) {
    for (const { key, before } of written.reverse()) putBackStoredText(key, before);
    throw error;
  }
  for (const { member, key, text } of written) {
    AppState[member] = JSON.parse(text);
    noteWrite(key, true);
  }
}
