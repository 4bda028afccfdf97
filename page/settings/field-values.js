// What a typed field value becomes in a draft entry.

// The whole number that leads the text, with its sign ("300页" → 300, "-200" → -200); 0 when the
// text does not begin with one.
export function leadingInteger(text) {
  const match = /^\s*([+-]?\d+)/.exec(String(text ?? ''));
  return match ? Number(match[1]) : 0;
}

// Reading-plan amounts are numbers; every other field is kept as typed.
export function readingPlanValue(field, text) {
  return field === 'daily' || field === 'total' ? leadingInteger(text) : String(text ?? '');
}
