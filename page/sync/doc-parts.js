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
const ROWS = new Set(['rows', 'entries']);

export function partOf(doc, member) {
  const { part, merge } = MERGE_TABLE[member];
  return ROWS.has(merge) ? doc.getArray(part) : doc.getMap(part);
}

// A row's identity in the document, the same on every device that holds the row.
export function rowIdentity(row) {
  const { id } = row._item;
  return `${id.client}:${id.clock}`;
}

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

// The member as the records hold it, read out of the document.
export function readMember(doc, member) {
  const { merge, fields } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  if (merge === 'rows') return part.toArray().map((row) => rowValue(row, fields));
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

export function readRecords(doc, members = SYNCED_MEMBERS) {
  return Object.fromEntries(members.map((member) => [member, readMember(doc, member)]));
}

// Whether the records' member already holds what the document holds (an absent profile and an
// empty one, or a day without ticks and no day, are the same).
export function sameMember(member, a, b) {
  const { merge } = MERGE_TABLE[member];
  if (merge === 'fields') return canonical(isRecord(a) ? a : {}) === canonical(isRecord(b) ? b : {});
  if (merge === 'per-day-and-task') return canonical(Object.fromEntries(flatChecks(a))) === canonical(Object.fromEntries(flatChecks(b)));
  return canonical(a) === canonical(b);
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
    if (!row.has(key) || canonical(row.get(key)) !== canonical(field)) row.set(key, copy(field));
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

// Applies a list's change as edits in place, deletions and additions. `touched` collects the
// identities of the rows edited.
function writeRows(part, member, rows, touched) {
  const { merge, identity, fields } = MERGE_TABLE[member];
  const current = part.toArray();
  const beforeValues = merge === 'rows' ? current.map((row) => rowValue(row, fields)) : current;
  const before = beforeValues.map(canonical);
  const after = rows.map(canonical);
  const sameIdentity = (i, j) =>
    !identity || !isRecord(beforeValues[i]) || !isRecord(rows[j]) || beforeValues[i][identity] === rows[j][identity];
  const { edits, deletes, inserts } = alignRows(before, after, merge === 'rows' ? sameIdentity : () => false);
  for (const [i, j] of edits) {
    setFields(current[i], rows[j]);
    touched?.add(rowIdentity(current[i]));
  }
  for (let k = deletes.length - 1; k >= 0; k -= 1) part.delete(deletes[k], 1);
  // Consecutive additions go in together, one run of content.
  for (let k = 0; k < inserts.length; ) {
    let end = k + 1;
    while (end < inserts.length && inserts[end] === inserts[end - 1] + 1) end += 1;
    const values = inserts.slice(k, end).map((j) => (merge === 'rows' ? newRow(rows[j]) : copy(rows[j])));
    part.insert(inserts[k], values);
    k = end;
  }
}

function writeMap(part, entries) {
  for (const [key, value] of entries) {
    if (value === undefined) continue;
    if (!part.has(key) || canonical(part.get(key)) !== canonical(value)) part.set(key, copy(value));
  }
  for (const key of [...part.keys()]) if (!entries.has(key)) part.delete(key);
}

// Writes the records' member into the document as the changes that make the document hold it.
// Call inside a transaction.
export function writeMember(doc, member, value, touched = null) {
  const { merge } = MERGE_TABLE[member];
  const part = partOf(doc, member);
  if (merge === 'rows' || merge === 'entries') writeRows(part, member, Array.isArray(value) ? value : [], touched);
  else if (merge === 'per-day-and-task') writeMap(part, flatChecks(value));
  else writeMap(part, new Map(isRecord(value) ? Object.entries(value) : []));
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
    if (!part.has(key) || canonical(part.get(key)) !== canonical(entry)) part.set(key, copy(entry));
  }
}

// The identities of every row the lists now hold.
export function liveRows(doc) {
  const live = new Set();
  for (const member of SYNCED_MEMBERS) {
    if (MERGE_TABLE[member].merge !== 'rows') continue;
    for (const row of partOf(doc, member).toArray()) live.add(rowIdentity(row));
  }
  return live;
}

// The members whose parts a transaction changed.
export function changedMembers(doc, transaction) {
  return SYNCED_MEMBERS.filter((member) => transaction.changedParentTypes.has(partOf(doc, member)) || transaction.changed.has(partOf(doc, member)));
}

// Every part named before any state arrives: a part the library meets first in an update has no
// kind yet, and naming it later gives another object than the one its changes were told on.
export function defineParts(doc) {
  for (const member of SYNCED_MEMBERS) partOf(doc, member);
  doc.getMap('d');
  return doc;
}
