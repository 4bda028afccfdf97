// Records may come from an imported file or hand-edited storage, so every reader goes through
// these: field values as text, lists record by record, maps through their own entries only.

// Text of a field: strings as they are, numbers and booleans written out, anything else (null,
// objects, lists) empty.
export function asText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  return '';
}

export function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// The list's record entries with their positions in the whole list (null or text entries are left out).
export function recordsOf(list) {
  if (!Array.isArray(list)) return [];
  const out = [];
  list.forEach((record, index) => {
    if (isRecord(record)) out.push({ record, index });
  });
  return out;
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
