// How far each reading plan is: amount logged against the total, finished or not, and the
// automatic finish. Pure: the log and the plans are arguments; nothing here stores anything.
import { asText, isRecord } from '../foundation/record-values.js';

const UNIT_LABELS = { chapters: '章回', time: '分钟' };
const DAY_MS = 86400000;

export function unitLabel(mode) {
  return typeof mode === 'string' && Object.hasOwn(UNIT_LABELS, mode) ? UNIT_LABELS[mode] : '页';
}

// A stored amount or total as a number; anything that is not one counts 0.
export function numberOf(value) {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

// The log's record entries (anything else in the list is skipped).
export function logEntries(log) {
  return Array.isArray(log) ? log.filter(isRecord) : [];
}

// One pass over the log: per book id, the amount read and the earliest and latest non-empty date.
export function indexLog(log) {
  const byBook = new Map();
  for (const entry of logEntries(log)) {
    const id = asText(entry.bookId);
    let book = byBook.get(id);
    if (!book) {
      book = { read: 0, first: '', last: '' };
      byBook.set(id, book);
    }
    book.read += numberOf(entry.amount);
    const date = asText(entry.date);
    if (date !== '') {
      if (book.first === '' || date < book.first) book.first = date;
      if (date > book.last) book.last = date;
    }
  }
  return byBook;
}

const NOTHING_LOGGED = Object.freeze({ read: 0, first: '', last: '' });

// A plan without an id has nothing logged (log entries without a book id never reach the log).
function loggedFor(plan, index) {
  const id = asText(plan.id);
  return (id !== '' && index.get(id)) || NOTHING_LOGGED;
}

export function amountRead(plan, log, index = indexLog(log)) {
  return loggedFor(plan, index).read;
}

// A date string's local midnight, or null when the text is no date.
function localMidnight(text) {
  const match = /^(\d{4,})-(\d{1,2})-(\d{1,2})$/.exec(text);
  if (!match) return null;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return Number.isNaN(date.getTime()) ? null : date;
}

// Reading days from start to finish, both counted; at least 1. 0 when a date is missing.
export function readingDays(startDate, finishDate) {
  const start = localMidnight(startDate);
  const finish = localMidnight(finishDate);
  if (!start || !finish) return 0;
  return Math.max(1, Math.round((finish - start) / DAY_MS) + 1);
}

// The plan's progress, and `finish`: the fields an automatic finish sets (null when none is due).
// A plan that already carries a finish date or a negative total is left as it is.
export function readingProgress(plan, log, index = indexLog(log)) {
  const logged = loggedFor(plan, index);
  const read = logged.read;
  const storedTotal = numberOf(plan.total);
  const reached = (storedTotal > 0 && read >= storedTotal) || storedTotal < 0;
  const markedFinish = asText(plan.finishDate);
  let finish = null;
  if (reached && markedFinish === '' && storedTotal > 0) {
    finish = { total: -storedTotal, finishDate: logged.last };
  }
  const total = Math.abs(storedTotal);
  const finishDate = finish ? finish.finishDate : markedFinish;
  const done = reached || markedFinish !== '';
  const startDate = asText(plan.startDate) || logged.first;
  const pct = total > 0 ? Math.max(0, Math.min(100, Math.round((read / total) * 100))) : 0;
  return {
    progress: {
      read,
      total,
      pct,
      done,
      startDate,
      finishDate,
      days: done ? readingDays(startDate, finishDate) : 0,
    },
    finish,
  };
}
