// Three-way merge of a settings draft's member: `base` is what the draft was taken from, `mine` the
// draft (the user's edits), `theirs` what the records hold now (changed since by another tab, a
// restore on another device …). The result keeps every row and field the user changed and takes
// everything else from `theirs`, so a save never puts back what someone else changed meanwhile.
// Pure: nothing here reads the records or the clock.
import { isRecord, writeEntry } from '../foundation/record-values.js';

// Entries of these lists carry an id of their own that never changes (tasks key check marks,
// plans key log entries); the others are told apart by their content and place.
const ID_MEMBERS = new Set(['tasks', 'readingPlans']);
// Fields that hold an amount where 0 and no amount mean the same (a plan's goals): the editor
// writes 0 for an empty field.
const AMOUNT_FIELDS = new Set(['daily', 'total']);

const isBlank = (value) => value === undefined || value === null || value === '';

function sameValue(a, b) {
  if (Object.is(a, b)) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.hasOwn(b, key) && sameValue(a[key], b[key]));
}

// Whether a field reads the same to the user: a field left out and one of empty text (or, for
// amounts, 0) are the same, since the editors write every field they show.
function sameField(key, a, b) {
  const blank = (value) => isBlank(value) || (AMOUNT_FIELDS.has(key) && value === 0);
  if (blank(a) && blank(b)) return true;
  return sameValue(a, b);
}

const fieldsOf = (...records) => {
  const keys = [];
  const seen = new Set();
  for (const record of records) {
    if (!isRecord(record)) continue;
    for (const key of Object.keys(record)) {
      if (!seen.has(key)) {
        seen.add(key);
        keys.push(key);
      }
    }
  }
  return keys;
};

const field = (record, key) => (isRecord(record) && Object.hasOwn(record, key) ? record[key] : undefined);

// Whether two entries (records or anything else a hand-edited list may hold) read the same.
export function sameEntry(a, b) {
  if (!isRecord(a) || !isRecord(b)) return sameValue(a, b);
  return fieldsOf(a, b).every((key) => sameField(key, field(a, key), field(b, key)));
}

// Field by field: what the user changed from `base` comes from `mine`, the rest from `theirs`.
export function mergeRecord(base, mine, theirs) {
  if (!isRecord(mine)) return structuredClone(sameEntry(base, mine) ? theirs : mine);
  const out = {};
  for (const key of fieldsOf(theirs, mine, base)) {
    const changed = !sameField(key, field(base, key), field(mine, key));
    const from = changed ? mine : theirs;
    if (isRecord(from) && Object.hasOwn(from, key)) writeEntry(out, key, structuredClone(from[key]));
  }
  return out;
}

const idOf = (member, entry) => (ID_MEMBERS.has(member) && isRecord(entry) && typeof entry.id === 'string' && entry.id !== '' ? entry.id : null);

// For each entry of `base`, the index of the same entry in `theirs`, or -1 where theirs removed it.
// Entries with an id are the entry of that id; the others the first equal entry not yet taken, or
// else the first entry not yet taken between the places of the neighbours found (an entry changed
// in place).
function matchEntries(member, base, theirs) {
  const match = base.map(() => -1);
  const taken = new Set();
  const take = (i, t) => {
    match[i] = t;
    taken.add(t);
  };
  const byId = new Map();
  theirs.forEach((entry, t) => {
    const id = idOf(member, entry);
    if (id !== null && !byId.has(id)) byId.set(id, t);
  });
  base.forEach((entry, i) => {
    const id = idOf(member, entry);
    if (id !== null && byId.has(id)) take(i, byId.get(id));
  });
  // Equal entries: the same text first (one pass over each list), then the few left compared
  // field by field.
  const byText = new Map();
  theirs.forEach((entry, t) => {
    if (idOf(member, entry) !== null) return;
    const text = JSON.stringify(entry);
    const places = byText.get(text);
    if (places) places.push(t);
    else byText.set(text, [t]);
  });
  const rest = [];
  base.forEach((entry, i) => {
    if (match[i] >= 0 || idOf(member, entry) !== null) return;
    const places = byText.get(JSON.stringify(entry));
    const t = places?.find((at) => !taken.has(at));
    if (t !== undefined) take(i, t);
    else rest.push(i);
  });
  for (const i of rest) {
    const t = theirs.findIndex((candidate, at) => !taken.has(at) && idOf(member, candidate) === null && sameEntry(base[i], candidate));
    if (t >= 0) take(i, t);
  }
  base.forEach((entry, i) => {
    if (match[i] >= 0 || idOf(member, entry) !== null) return;
    let low = -1;
    for (let j = i - 1; j >= 0 && low < 0; j -= 1) low = match[j];
    let high = theirs.length;
    for (let j = i + 1; j < base.length; j += 1) {
      if (match[j] >= 0) {
        high = match[j];
        break;
      }
    }
    for (let t = low + 1; t < high; t += 1) {
      if (!taken.has(t) && idOf(member, theirs[t]) === null) {
        take(i, t);
        break;
      }
    }
  });
  return match;
}

// Puts each extra right after the entry of the key `after` (at the start for none), or right
// before the entry of the key `before` (at the end for none); extras given in their own order keep it.
function placeExtras(result, extras) {
  for (const { after, before, ...extra } of extras) {
    if (before !== undefined) {
      const at = before === null ? -1 : result.findIndex((entry) => entry.key === before);
      result.splice(at < 0 ? result.length : at, 0, extra);
    } else {
      const at = after === null ? -1 : result.findIndex((entry) => entry.key === after);
      result.splice(at + 1, 0, extra);
    }
  }
  return result.map(({ value, theirs }) => ({ value, theirs }));
}

// `mine` is the draft's list and `originOf(entry)` the index in `base` a draft entry was taken
// from (or -1 for an entry the user added). Returns the merged list as { value, theirs } where
// `theirs` is the index in `theirs` the entry stands for, or -1 for one only the user has.
export function mergeList(member, base, mine, theirs, originOf) {
  const theirsOf = matchEntries(member, base, theirs);
  const baseOfTheirs = theirs.map(() => -1);
  theirsOf.forEach((t, i) => {
    if (t >= 0) baseOfTheirs[t] = i;
  });
  const origins = mine.map((entry) => originOf(entry));
  const mineOf = new Map();
  origins.forEach((i, m) => {
    if (i >= 0) mineOf.set(i, m);
  });
  const kept = origins.filter((i) => i >= 0);
  const reordered = kept.some((i, at) => at > 0 && i < kept[at - 1]);
  const changedByMe = (i) => !sameEntry(base[i], mine[mineOf.get(i)]);
  const result = [];
  const extras = [];

  if (!reordered) {
    let after = null;
    // Their order, with the user's deletions and field edits; the user's new rows, and rows the
    // user changed that theirs removed, after the row they follow in the draft.
    theirs.forEach((entry, t) => {
      const i = baseOfTheirs[t];
      if (i < 0) result.push({ value: structuredClone(entry), theirs: t, key: `t${t}` });
      else if (mineOf.has(i)) {
        const m = mineOf.get(i);
        result.push({ value: mergeRecord(base[i], mine[m], entry), theirs: t, key: `m${m}` });
      }
    });
    mine.forEach((entry, m) => {
      const i = origins[m];
      if (i >= 0 && theirsOf[i] >= 0) after = `m${m}`;
      else if (i < 0 || changedByMe(i)) {
        extras.push({ value: structuredClone(entry), theirs: -1, key: `m${m}`, after });
        after = `m${m}`;
      }
    });
    return placeExtras(result, extras);
  }

  // The user reordered: the draft's order, with theirs' field edits; theirs' new rows before the
  // row they come before in theirs (at the end when none), as the user's order places that row.
  mine.forEach((entry, m) => {
    const i = origins[m];
    const t = i >= 0 ? theirsOf[i] : -1;
    if (t >= 0) result.push({ value: mergeRecord(base[i], entry, theirs[t]), theirs: t, key: `t${t}` });
    else if (i < 0 || changedByMe(i)) result.push({ value: structuredClone(entry), theirs: -1, key: `m${m}` });
  });
  let before = null;
  for (let t = theirs.length - 1; t >= 0; t -= 1) {
    const i = baseOfTheirs[t];
    if (i < 0) {
      extras.unshift({ value: structuredClone(theirs[t]), theirs: t, key: `t${t}`, before });
      before = `t${t}`;
    } else if (mineOf.has(i)) before = `t${t}`;
  }
  // Placed from the last: each goes before the one placed after it.
  return placeExtras(result, extras.reverse());
}

// Any member that is no list on one of the sides (odd stored data): the user's value when they
// changed it, else theirs.
export function mergeValue(base, mine, theirs) {
  return structuredClone(sameEntry(base, mine) ? theirs : mine);
}
