// How far each reading plan is: amount logged against the total, finished or not, and the
// automatic finish. Pure: the log and the plans are arguments; nothing here stores anything.
import { dayNumber } from '../foundation/dates.js';
import { asText, isRecord } from '../foundation/record-values.js';

const UNIT_LABELS = { chapters: '章回', time: '分钟' };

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

// One pass over the log: per book id, the amount read, the number of entries, the earliest and
// latest non-empty date, and whether every amount and sum on the way was a whole number (so that
// taking one entry away again is exact).
export function indexLog(log) {
  const byBook = new Map();
  for (const entry of logEntries(log)) {
    const id = asText(entry.bookId);
    let book = byBook.get(id);
    if (!book) {
      book = noBookLogged();
      byBook.set(id, book);
    }
    countEntry(book, entry);
  }
  return byBook;
}

// A book's line of the index before any entry; countEntry adds one entry to it, in log order.
export const noBookLogged = () => ({ read: 0, first: '', last: '', whole: true, count: 0 });

export function countEntry(book, entry) {
  const amount = numberOf(entry.amount);
  book.read += amount;
  book.count += 1;
  book.whole &&= Number.isSafeInteger(amount) && Number.isSafeInteger(book.read);
  const date = asText(entry.date);
  if (date !== '') {
    if (book.first === '' || date < book.first) book.first = date;
    if (date > book.last) book.last = date;
  }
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

// Reading days from start to finish, both counted; at least 1. 0 when a date is missing.
export function readingDays(startDate, finishDate) {
  const start = dayNumber(startDate);
  const finish = dayNumber(finishDate);
  if (Number.isNaN(start) || Number.isNaN(finish)) return 0;
  return Math.max(1, finish - start + 1);
}

// The plan's progress, and `finish`: the fields an automatic finish sets (null when none is due).
// A plan that already carries a finish date or a negative total is left as it is, and so is one
// whose finish was undone while the log stays as it was then (`reopenedAt`, the amount read at
// the undo): it is not finished again until the log changes.
export function readingProgress(plan, log, index = indexLog(log)) {
  const logged = loggedFor(plan, index);
  const read = logged.read;
  const storedTotal = numberOf(plan.total);
  const reopened = plan.reopenedAt !== undefined && numberOf(plan.reopenedAt) === read;
  const reached = (!reopened && storedTotal > 0 && read >= storedTotal) || storedTotal < 0;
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
