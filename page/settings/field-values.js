// What a typed field value becomes in a draft entry.
import { leadingInteger } from '../foundation/dates.js';

// Reading-plan amounts are numbers; every other field is kept as typed.
export function readingPlanValue(field, text) {
  return field === 'daily' || field === 'total' ? leadingInteger(text) : String(text ?? '');
}
