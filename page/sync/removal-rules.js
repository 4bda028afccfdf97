// When a change from another device must be preceded by a backup: it removes more than a fifth of a
// list's rows, empties a member that held something, or deletes a row this device edited (its edit
// is then dropped, and the backup keeps it). Pure.
import { isRecord } from '../foundation/record-values.js';
import { canonical } from './align.js';

function isEmpty(value) {
  if (Array.isArray(value)) return value.length === 0;
  if (isRecord(value)) {
    for (const key in value) if (Object.hasOwn(value, key)) return false;
  }
  return true;
}

const sizeOf = (value) => (Array.isArray(value) ? value.length : isRecord(value) ? Object.keys(value).length : 0);

// Entries of `before` with no equal entry left in `after`.
export function removedEntries(before, after) {
  const left = new Map();
  for (const entry of after) left.set(canonical(entry), (left.get(canonical(entry)) ?? 0) + 1);
  let removed = 0;
  for (const entry of before) {
    const text = canonical(entry);
    if (left.get(text) > 0) left.set(text, left.get(text) - 1);
    else removed += 1;
  }
  return removed;
}

// Rows of `before` (identities) that `after` no longer holds.
export function removedRows(before, after) {
  let removed = 0;
  for (const id of before) if (!after.has(id)) removed += 1;
  return removed;
}

// `change`: member → { before, after, removed } with the members' values and how many of the
// list's rows or entries went, or { emptied } for a map changed at some keys only (whether the
// change leaves it empty); `droppedEdits`: how many rows this device edited are gone.
export function needsBackup(change, droppedEdits = 0) {
  if (droppedEdits > 0) return true;
  // Emptiness first: counting the keys of years of check-ins is left for a member emptied.
  return Object.values(change).some(({ before, after, removed = 0, emptied }) => {
    if (emptied !== undefined) return emptied;
    if (isEmpty(after) && sizeOf(before) > 0) return true;
    return Array.isArray(before) && removed * 5 > before.length;
  });
}
