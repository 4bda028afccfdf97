// Records may come from an imported file or hand-edited storage, so lists are read record by record
// and maps through their own entries only.

import { asText, isRecord } from '../foundation/record-text.js';

export { asText, isRecord };

// The list's record entries with their positions in the whole list (null or text entries are left out).
export function recordsOf(list) {
  if (!Array.isArray(list)) return [];
  const out = [];
  list.forEach((record, index) => {
    if (isRecord(record)) out.push({ record, index });
  });
  return out;
}

// A map member (CheckMap, MilestoneDoneMap or an inner day map), or an empty one when it is not a map.
export function mapOf(value) {
  return isRecord(value) ? value : {};
}

// Own entries only, so keys such as "constructor" never read inherited values.
export function readEntry(map, key) {
  return isRecord(map) && Object.hasOwn(map, key) ? map[key] : undefined;
}

// Defined as an own data property, so a key such as "__proto__" is stored like any other.
export function writeEntry(map, key, value) {
  Object.defineProperty(map, key, { value, enumerable: true, writable: true, configurable: true });
}

export function entryCount(map) {
  return isRecord(map) ? Object.keys(map).length : 0;
}
