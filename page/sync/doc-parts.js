// The records in the merged document, one part per member as the merge table says, and the two
// ways between them: reading the records out of the document, and writing the records' changes
// into it as the edits, deletions and additions they are. The merging itself is the CRDT
// library's.
import * as Y from 'yjs';
import { MERGE_TABLE, SYNCED_MEMBERS } from '../records/merge-table.js';
import { isRecord } from '../foundation/record-values.js';
import { alignRows, canonical } from './align.js';

// A row of a list that is no object (only a file from outside holds one) is kept whole under this key.
const WHOLE = '\u0000';

// A list of rows is a map of row id → row (a map of fields) and the order of the ids, so a row
// moved on one device and edited on another keeps both. The log is a list of its entries.
function partOf(doc, member) {
  const { part, merge } = MERGE_TABLE[member];
  return merge === 'entries' ? doc.getArray(part) : doc.getMap(part);
}

const orderOf = (doc, member) => doc.getArray(`${MERGE_TABLE[member].part}o`);

// The ids in the list's order: an id that two devices moved at once counts where it comes first;
// a row whose id lost its place (never from this program) comes last, by id.
export function rowIds(doc, member) {
  const rows = partOf(doc, member);
  const ids = [];
  const placed = new Set();
  for (const id of orderOf(doc, member).toArray()) {
    if (rows.has(id) && !placed.has(id)) {
      placed.add(id);
      ids.push(id);
    }
  }
  const rest = [...rows.keys()].filter((id) => !placed.has(id)).sort();
  return ids.concat(rest);
}

const newRowId = () => Array.from(globalThis.crypto.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join('');

const copy = (value) => (value !== null && typeof value === 'object' ? JSON.parse(JSON.stringify(value)) : value);

function orderedFields(entries, fields) {
  const rank = (name) => {
    const at = fields.indexOf(name);
    return at < 0 ? fields.length : at;
  };
  entries.sort(([a], [b]) => rank(a) - rank(b) || (a < b ? -1 : a > b ? 1 : 0));
  return Object.fromEntries(entries);
}

function rowValue(row, fields) {
  if (row.has(WHOLE)) return row.get(WHOLE);
  return orderedFields([...row.entries()], fields);
}

// Check-ins are kept flat, one key per day and task, so two devices ticking the same day never
// race to create that day's map. The day's length leads, so no text of either part confuses them.
const checkKey = (day, task) => `${day.length}:${day}${task}`;

function splitCheckKey(key) {
  const colon = key.indexOf(':');
  const length = Number(key.slice(0, colon));
  return [key.slice(colon + 1, colon + 1 + length), key.slice(colon + 1 + length)];
}

function flatChecks(taskCheck) {
  const flat = new Map();
  if (!isRecord(taskCheck)) return flat;
  for (const [day, tasks] of Object.entries(taskCheck)) {
    if (!isRecord(tasks)) continue;
    for (const [task, value] of Object.entries(tasks)) if (value !== undefined) flat.set(checkKey(day, task), value);
  }
  return flat;
}

// The check-ins part by day (day → task → value), built once per document and then kept up to
// date from the part's own change events, so comparing years of check-ins with the records takes
// no text per tick.
const dayIndexes = new WeakMap();

function dayIndex(part) {
  let index = dayIndexes.get(part);
  if (index) return index;
  index = new Map();
  const put = (key) => {
    const [day, task] = splitCheckKey(key);
    if (part.has(key)) {
      if (!index.has(day)) index.set(day, new Map());
      index.get(day).set(task, part.get(key));
    } else if (index.has(day)) {
      index.get(day).delete(task);
      if (index.get(day).size === 0) index.delete(day);
    }
  };
  for (const key of part.keys()) put(key);
  part.observe((event) => {
    for (const key of event.keysChanged) put(key);
  });
  dayIndexes.set(part, index);
  return index;
}

// Ticks of the records (day → task → value) and of the document agree, days without ticks aside.
function sameChecks(records, index) {
  const days = isRecord(records) ? records : {};
  let count = 0;
  for (const [day, tasks] of Object.entries(days)) {
    if (!isRecord(tasks)) continue;
    const held = index.get(day);
    let size = 0;
    for (const [task, value] of Object.entries(tasks)) {
      if (value === undefined) continue;
      size += 1;
      if (!held || !held.has(task) || !sameValue(held.get(task), value)) return false;
    }
    if (size !== (held?.size ?? 0)) return false;
    if (size > 0) count += 1;
  }
  return count === index.size;
}

function indexOf(value) {
  const index = new Map();
  if (!isRecord(value)) return index;
  for (const [day, tasks] of Object.entries(value)) {
    if (!isRecord(tasks)) continue;
    const held = new Map(Object.entries(tasks).filter(([, tick]) => tick !== undefined));
    if (held.size > 0) index.set(day, held);
  }
  return index;
}

// One pass over the records' check-ins against the part's day index (a tick changes one of
// thousands): a day's tasks are walked for deletions only where the day holds fewer ticks than the
// index, and the index's days only when some of them are missing from the records.
function writeChecks(part, value) {
  const index = dayIndex(part);
  const days = isRecord(value) ? value : {};
  const sets = [];
  const deletes = [];
  let daysHeld = 0;
  for (const day of Object.keys(days)) {
    const tasks = days[day];
    if (!isRecord(tasks)) continue;
    const held = index.get(day);
    if (held) daysHeld += 1;
    let ticksHeld = 0;
    for (const task of Object.keys(tasks)) {
      const tick = tasks[task];
      if (tick === undefined) continue;
      if (held?.has(task)) {
        ticksHeld += 1;
        if (!sameValue(held.get(task), tick)) sets.push([checkKey(day, task), tick]);
      } else sets.push([checkKey(day, task), tick]);
    }
    if (held && ticksHeld !== held.size) {
      for (const task of held.keys()) if (!Object.hasOwn(tasks, task) || tasks[task] === undefined) deletes.push(checkKey(day, task));
    }
  }
  if (daysHeld !== index.size) {
    for (const [day, held] of index) {
      if (isRecord(days[day])) continue;
      for (const task of held.keys()) deletes.push(checkKey(day, task));
    }
  }
  for (const [key, tick] of sets) part.set(key, copy(tick));
  for (const key of deletes) part.delete(key);
}

// The records' check-ins of the days `days` only, written into the part: what a tick changed.
function writeCheckDays(part, value, days) {
  const index = dayIndex(part);
  const records = isRecord(value) ? value : {};
  for (const day of days) {
    const tasks = Object.hasOwn(records, day) && isRecord(records[day]) ? records[day] : {};
    const held = index.get(day);
    for (const task of Object.keys(tasks)) {
      const tick = tasks[task];
      if (tick === undefined) continue;
      if (!held?.has(task) || !sameValue(held.get(task), tick)) part.set(checkKey(day, task), copy(tick));
    }
    if (held) for (const task of [...held.keys()]) if (!Object.hasOwn(tasks, task) || tasks[task] === undefined) part.delete(checkKey(day, task));
  }
}

// Writes the records' map member into the document at `keys` only (the days of check-ins, the
// milestones), the rest being known to agree already. Call inside a transaction.
export function writeMemberAt(doc, member, value, keys) {
  const { merge } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  if (merge === 'per-day-and-task') return writeCheckDays(part, value, keys);
  if (merge !== 'per-key') throw new Error(`${member} is written whole`);
  const records = isRecord(value) ? value : {};
  for (const key of keys) {
    const entry = Object.hasOwn(records, key) ? records[key] : undefined;
    if (entry === undefined) {
      if (part.has(key)) part.delete(key);
    } else if (!part.has(key) || !sameValue(part.get(key), entry)) part.set(key, copy(entry));
  }
}

// The member as the records hold it, read out of the document.
function readMember(doc, member) {
  const { merge, fields } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  if (merge === 'rows') return rowIds(doc, member).map((id) => rowValue(part.get(id), fields));
  if (merge === 'entries') return part.toArray();
  if (merge === 'per-key') return Object.fromEntries([...part.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
  if (merge === 'fields') return part.size === 0 ? null : orderedFields([...part.entries()], []);
  const days = new Map();
  for (const [key, value] of part.entries()) {
    const [day, task] = splitCheckKey(key);
    if (!days.has(day)) days.set(day, {});
    days.get(day)[task] = value;
  }
  return Object.fromEntries([...days].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
}

// A value as storing it and reading it back gives it: shares nothing with the document, holds
// nothing that JSON does not keep.
export const jsonCopy = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

// The member after a change of the document that touched only `keys` of a map part: the records'
// value `current` with just those keys taken from the document (a large map is not read whole for
// a tick). Lists and the profile are read whole. What it takes from the document is a jsonCopy.
export function patchMember(doc, member, current, keys) {
  const entries = patchEntries(doc, member, current, keys);
  if (!entries) return readMember(doc, member);
  const next = { ...current };
  for (const [key, value] of entries) {
    if (value === undefined) delete next[key];
    else next[key] = value;
  }
  return next;
}

// The same change as the records' keys it changes only: key (a day of check-ins, a milestone) →
// its new value, undefined where the key goes; null for a member read whole.
export function patchEntries(doc, member, current, keys) {
  const { merge } = MERGE_TABLE[member];
  if ((merge !== 'per-key' && merge !== 'per-day-and-task') || !keys || !isRecord(current)) return null;
  const part = partOf(doc, member);
  const entries = new Map();
  const valueOf = (key) => (entries.has(key) ? entries.get(key) : Object.hasOwn(current, key) ? current[key] : undefined);
  for (const key of keys) {
    if (merge === 'per-key') {
      entries.set(key, part.has(key) ? jsonCopy(part.get(key)) : undefined);
      continue;
    }
    const [day, task] = splitCheckKey(key);
    const held = valueOf(day);
    const tasks = isRecord(held) ? { ...held } : {};
    if (part.has(key)) tasks[task] = jsonCopy(part.get(key));
    else delete tasks[task];
    entries.set(day, Object.keys(tasks).length > 0 ? tasks : undefined);
  }
  return entries;
}

// Whether the records' member already holds, at the keys a change of the document touched, what
// the document holds there: a merge that changed nothing the records lack needs no change of them.
// Only for map parts, with a map for a value.
export function heldAtKeys(doc, member, current, keys) {
  const { merge } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  for (const key of keys) {
    let held;
    if (merge === 'per-key') held = Object.hasOwn(current, key) ? current[key] : undefined;
    else {
      const [day, task] = splitCheckKey(key);
      held = isRecord(current[day]) && Object.hasOwn(current[day], task) ? current[day][task] : undefined;
    }
    if (!part.has(key)) {
      if (held !== undefined) return false;
    } else if (held === undefined || !sameValue(part.get(key), held)) return false;
  }
  return true;
}

export function readRecords(doc, members = SYNCED_MEMBERS) {
  return Object.fromEntries(members.map((member) => [member, readMember(doc, member)]));
}

// A profile's fields, an empty one being no field: saving the profile writes every field of the
// form, and a field nobody filled in is no edit to merge against another device's.
const profileFields = (value) => new Map(isRecord(value) ? Object.entries(value).filter(([, field]) => field !== '' && field !== undefined) : []);

// Equal values: primitives at once, objects by their canonical text.
const sameValue = (a, b) =>
  a === b || (a !== null && b !== null && typeof a === 'object' && typeof b === 'object' && canonical(a) === canonical(b));

function sameEntries(a, b) {
  if (a.size !== b.size) return false;
  for (const [key, value] of a) if (!b.has(key) || !sameValue(value, b.get(key))) return false;
  return true;
}

// Whether the records' member already holds what the document holds (an absent profile and an
// empty one, or a day without ticks and no day, are the same).
export function sameMember(member, a, b) {
  const { merge } = MERGE_TABLE[member];
  if (merge === 'per-day-and-task') return sameChecks(a, indexOf(b));
  if (merge === 'fields') return sameEntries(profileFields(a), profileFields(b));
  if (merge === 'per-key') {
    return sameEntries(new Map(isRecord(a) ? Object.entries(a) : []), new Map(isRecord(b) ? Object.entries(b) : []));
  }
  return canonical(a) === canonical(b);
}

// Whether the records' member already holds what the document holds, without reading years of
// check-ins out of it.
export function heldByDoc(doc, member, value) {
  if (MERGE_TABLE[member].merge === 'per-day-and-task') return sameChecks(value, dayIndex(partOf(doc, member)));
  return sameMember(member, value, readMember(doc, member));
}

function setFields(row, value) {
  if (!isRecord(value)) {
    for (const key of [...row.keys()]) if (key !== WHOLE) row.delete(key);
    if (canonical(row.get(WHOLE)) !== canonical(value)) row.set(WHOLE, copy(value));
    return;
  }
  if (row.has(WHOLE)) row.delete(WHOLE);
  for (const [key, field] of Object.entries(value)) {
    if (field === undefined) continue;
    if (!row.has(key) || !sameValue(row.get(key), field)) row.set(key, copy(field));
  }
  for (const key of [...row.keys()]) if (key !== WHOLE && !Object.hasOwn(value, key)) row.delete(key);
}

function newRow(value) {
  const row = new Y.Map();
  if (isRecord(value)) {
    for (const [key, field] of Object.entries(value)) if (field !== undefined) row.set(key, copy(field));
  } else row.set(WHOLE, copy(value));
  return row;
}

// How alike an old row and a new one are: the number of fields they share. Rows with an identity
// of their own (a task's id) are alike only with the same identity.
function likeness(a, b, identity) {
  if (!isRecord(a) || !isRecord(b)) return 0;
  if (identity && a[identity] !== b[identity]) return 0;
  let same = identity ? 1 : 0;
  for (const key of Object.keys(b)) if (Object.hasOwn(a, key) && canonical(a[key]) === canonical(b[key])) same += 1;
  return same;
}

// Applies a list's change as edits in place, moves, deletions and additions. `touched` collects
// the ids of the rows edited.
function writeRows(doc, member, rows, touched) {
  const { identity, fields } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  const ids = rowIds(doc, member);
  const beforeValues = ids.map((id) => rowValue(part.get(id), fields));
  const before = beforeValues.map(canonical);
  const after = rows.map(canonical);
  const { keeps, edits, deletes, inserts } = alignRows(before, after, (i, j) => likeness(beforeValues[i], rows[j], identity));
  const target = new Array(rows.length);
  for (const [i, j] of keeps) target[j] = ids[i];
  for (const [i, j] of edits) {
    setFields(part.get(ids[i]), rows[j]);
    touched?.add(ids[i]);
    target[j] = ids[i];
  }
  // A row deleted in one place and added, the same, in another was moved.
  const moved = new Map();
  for (const i of deletes) {
    const list = moved.get(before[i]);
    if (list) list.push(i);
    else moved.set(before[i], [i]);
  }
  const gone = new Set(deletes);
  for (const j of inserts) {
    const i = moved.get(after[j])?.shift();
    if (i !== undefined) {
      gone.delete(i);
      target[j] = ids[i];
    } else {
      target[j] = newRowId();
      part.set(target[j], newRow(rows[j]));
    }
  }
  for (const i of gone) part.delete(ids[i]);
  writeOrder(orderOf(doc, member), target);
}

function writeOrder(order, target) {
  const { deletes, inserts } = alignRows(order.toArray(), target);
  for (let k = deletes.length - 1; k >= 0; k -= 1) order.delete(deletes[k], 1);
  insertRuns(order, inserts, (j) => target[j]);
}

// Consecutive additions go in together, one run of content.
function insertRuns(list, inserts, valueAt) {
  for (let k = 0; k < inserts.length; ) {
    let end = k + 1;
    while (end < inserts.length && inserts[end] === inserts[end - 1] + 1) end += 1;
    list.insert(inserts[k], inserts.slice(k, end).map(valueAt));
    k = end;
  }
}

function writeEntries(part, entries) {
  const before = part.toArray().map(canonical);
  const { deletes, inserts } = alignRows(before, entries.map(canonical));
  for (let k = deletes.length - 1; k >= 0; k -= 1) part.delete(deletes[k], 1);
  insertRuns(part, inserts, (j) => copy(entries[j]));
}

function writeMap(part, entries) {
  for (const [key, value] of entries) {
    if (value === undefined) continue;
    if (!part.has(key) || !sameValue(part.get(key), value)) part.set(key, copy(value));
  }
  for (const key of [...part.keys()]) if (!entries.has(key)) part.delete(key);
}

// Writes the records' member into the document as the changes that make the document hold it.
// Call inside a transaction.
export function writeMember(doc, member, value, touched = null) {
  const { merge } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  if (merge === 'rows') writeRows(doc, member, Array.isArray(value) ? value : [], touched);
  else if (merge === 'entries') writeEntries(part, Array.isArray(value) ? value : []);
  else if (merge === 'per-day-and-task') writeChecks(part, value);
  else if (merge === 'fields') writeProfile(part, value);
  else writeMap(part, new Map(isRecord(value) ? Object.entries(value) : []));
}

function writeProfile(part, value) {
  const fields = profileFields(value);
  // A field emptied where the document holds a value is cleared; one never filled stays absent.
  for (const key of [...part.keys()]) if (!fields.has(key) && part.get(key) !== '') fields.set(key, '');
  for (const key of part.keys()) if (!fields.has(key)) fields.set(key, part.get(key));
  writeMap(part, fields);
}

// Adds the records' own entries to the document's without removing any: joining a space merges a
// device's check-ins, milestones reached and reading log into it. An entry the document already
// holds (a device that joins again) is not added twice; a tick the device made wins over the
// document's value of the same day and task.
export function mergeMemberIn(doc, member, value) {
  const { merge } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  if (merge === 'entries') {
    const held = new Map();
    for (const entry of part.toArray()) held.set(canonical(entry), (held.get(canonical(entry)) ?? 0) + 1);
    const added = [];
    for (const entry of Array.isArray(value) ? value : []) {
      const text = canonical(entry);
      if (held.get(text) > 0) held.set(text, held.get(text) - 1);
      else added.push(copy(entry));
    }
    if (added.length > 0) part.push(added);
    return;
  }
  const entries = merge === 'per-day-and-task' ? flatChecks(value) : new Map(isRecord(value) ? Object.entries(value) : []);
  for (const [key, entry] of entries) {
    if (entry === undefined) continue;
    if (!part.has(key) || !sameValue(part.get(key), entry)) part.set(key, copy(entry));
  }
}

// The ids of every row the lists now hold.
export function liveRows(doc) {
  const live = new Set();
  for (const member of SYNCED_MEMBERS) {
    if (MERGE_TABLE[member].merge === 'rows') for (const id of partOf(doc, member).keys()) live.add(id);
  }
  return live;
}

// Notes in `into` (member → the keys of its map changed, or null for a change to read whole) what
// a transaction changed.
export function noteChanges(doc, transaction, into) {
  const touches = (type) => transaction.changedParentTypes.has(type) || transaction.changed.has(type);
  for (const member of SYNCED_MEMBERS) {
    const part = partOf(doc, member);
    const { merge } = MERGE_TABLE[member];
    if (!(touches(part) || (merge === 'rows' && touches(orderOf(doc, member))))) continue;
    const keys = merge === 'per-key' || merge === 'per-day-and-task' ? transaction.changed.get(part) : null;
    if (!keys || into.get(member) === null) into.set(member, null);
    else into.set(member, new Set([...(into.get(member) ?? []), ...keys]));
  }
}

// Every part named before any state arrives: a part the library meets first in an update has no
// kind yet, and naming it later gives another object than the one its changes were told on.
export function defineParts(doc) {
  for (const member of SYNCED_MEMBERS) {
    partOf(doc, member);
    if (MERGE_TABLE[member].merge === 'rows') orderOf(doc, member);
  }
  doc.getMap('d');
  return doc;
}
