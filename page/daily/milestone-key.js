// The key of a milestone in MilestoneDoneMap and in every button's data-milestone: date, "||", name.
import { asText, readEntry } from '../foundation/record-values.js';

const KEY_SEPARATOR = '||';

export function milestoneKey(milestone) {
  return asText(milestone?.date) + KEY_SEPARATOR + asText(milestone?.name);
}

// The date part of a key, or null when the key has no separator (then it is a bare date itself).
export function keyDatePart(key) {
  const at = key.indexOf(KEY_SEPARATOR);
  return at < 0 ? null : key.slice(0, at);
}

export function isMilestoneDone(doneMap, milestone) {
  return readEntry(doneMap, milestoneKey(milestone)) === true;
}
