// The reading log as the user sees it: newest first, deleting by shown position, and the CSV text
// of the export. Pure.
import { asText, isRecord } from '../foundation/record-values.js';
import { logEntries, unitLabel } from './reading-progress.js';

const CSV_HEADER = ['日期', '书名', '计量', '当日进度'];

// Newest date first; entries of one date keep the order they were added in. The entries are
// grouped by date and only the dates are sorted: years of entries share a few thousand dates at
// most, so a log of a hundred thousand entries costs one pass, not a sort of every entry.
export function sortedLog(log) {
  const byDate = new Map();
  for (const entry of logEntries(log)) {
    const date = asText(entry.date);
    const group = byDate.get(date);
    if (group) group.push(entry);
    else byDate.set(date, [entry]);
  }
  const dates = [...byDate.keys()].sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
  const shown = [];
  for (const date of dates) for (const entry of byDate.get(date)) shown.push(entry);
  return shown;
}

// Plan id to plan, the first plan of each id, finished or not.
export function plansById(plans) {
  const byId = new Map();
  for (const plan of Array.isArray(plans) ? plans : []) {
    if (!isRecord(plan)) continue;
    const id = asText(plan.id);
    if (id !== '' && !byId.has(id)) byId.set(id, plan);
  }
  return byId;
}

// What a log row shows of its book: the plan's name and unit, or the unknown-book name and no unit.
export function bookOf(entry, byId) {
  const id = asText(entry.bookId);
  const plan = byId.get(id);
  if (!plan) return { name: `未知书(${id})`, unit: '' };
  return { name: asText(plan.name), unit: unitLabel(plan.mode) };
}

export function amountText(entry) {
  return asText(entry.amount) || '0';
}

// Removes the entry shown at `position` from `log` itself, wherever it is stored there.
// Returns false when there is no such row. `shown` is the log as shown (sortedLog's result for
// this very log), when the caller already has it.
export function deleteShownEntry(log, position, shown = sortedLog(log)) {
  if (!Array.isArray(log) || !Number.isInteger(position) || position < 0) return false;
  const entry = shown[position];
  if (!entry) return false;
  log.splice(log.indexOf(entry), 1);
  return true;
}

// Removes `entry` from `log`: that very object, or else (the log was taken again from storage,
// written by another tab) the first entry of the same book, date and amount.
export function deleteEntryLike(log, entry) {
  if (!Array.isArray(log) || !isRecord(entry)) return false;
  let at = log.indexOf(entry);
  if (at < 0) {
    const same = (other) => isRecord(other) && ['bookId', 'date', 'amount'].every((key) => Object.is(other[key], entry[key]));
    at = log.findIndex(same);
  }
  if (at < 0) return false;
  log.splice(at, 1);
  return true;
}

// A spreadsheet reads a cell that begins with one of these as a formula, quoted or not (a book
// named =HYPERLINK(…) would run); an apostrophe before it keeps the cell text.
const FORMULA_START = /^[=+\-@\t\r]/;

function csvField(value) {
  const text = String(value);
  return '"' + (FORMULA_START.test(text) ? "'" + text : text).replace(/"/g, '""') + '"';
}

// Header and one row per entry in the shown order; every field quoted, rows joined by LF.
export function logCsv(log, plans) {
  const byId = plansById(plans);
  const rows = [CSV_HEADER];
  for (const entry of sortedLog(log)) {
    const book = bookOf(entry, byId);
    rows.push([asText(entry.date), book.name, book.unit, amountText(entry)]);
  }
  return rows.map((row) => row.map(csvField).join(',')).join('\n');
}
