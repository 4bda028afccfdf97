// Text of a record field that may come from hand-edited storage or an imported file: strings as
// they are, numbers and booleans written out, anything else (null, objects, lists) empty.
export function asText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  return '';
}

export function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}
