// The reading log's derived forms (newest first; amounts and dates per book), worked out once per
// change of the log rather than at every drawing: with years of entries these passes cost more
// than the rows on screen. A change is any write through the records' writer (its revision), a
// new list (a load or an import) or another length. The two changes a user makes one at a time,
// an entry added and an entry deleted, are applied to the derived forms instead of working them
// out again from the whole log (see logAppended, shownEntryDeleted).
import { asText } from '../foundation/record-values.js';
import { revisionMemo } from '../records/revision-memo.js';
import { revisionOf } from '../records/write.js';
import { sortedLog } from './reading-log.js';
import { countEntry, indexLog, noBookLogged, numberOf } from './reading-progress.js';

const lengthOf = (log) => (Array.isArray(log) ? log.length : -1);
const logKey = (log) => [log, lengthOf(log), revisionOf('reading')];

// Where the log stands: taken before a write, it lets the derived forms follow that one write.
export function logState(log) {
  return logKey(log);
}

function memo(compute) {
  const kept = revisionMemo(logKey);
  const get = (log) => kept.get([log], () => compute(log));
  // Brings a value that was current at `before` up to date with one write to the same list by
  // `change(value)`; a value from any other state, or a change that returns undefined, leaves the
  // value to be worked out again.
  get.follow = (before, change) => kept.follow(before, change);
  return get;
}

// The same array (or map) for an unchanged log: callers read it and never change it.
export const shownLogOf = memo(sortedLog);
export const logIndexOf = memo(indexLog);

// Works out both forms of `log` ahead of the reading tab's first drawing, so that opening the tab
// draws rows instead of going through years of entries while the user waits.
export function prepareLogForms(log) {
  shownLogOf(log);
  logIndexOf(log);
}

// `entry` was pushed onto the log that stood at `before`. In the shown order it goes after every
// entry of its date or later (entries of one date keep the order they were added in).
export function logAppended(before, entry) {
  const date = asText(entry.date);
  shownLogOf.follow(before, (shown) => {
    let low = 0;
    let high = shown.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (asText(shown[middle].date) >= date) low = middle + 1;
      else high = middle;
    }
    const next = shown.slice();
    next.splice(low, 0, entry);
    return next;
  });
  logIndexOf.follow(before, (index) => {
    const id = asText(entry.bookId);
    const next = new Map(index);
    const book = { ...(index.get(id) ?? noBookLogged()) };
    countEntry(book, entry);
    next.set(id, book);
    return next;
  });
}

// The entry shown at `position` was deleted from the log that stood at `before`.
export function shownEntryDeleted(before, position) {
  let shownBefore = null;
  shownLogOf.follow(before, (shown) => {
    shownBefore = shown;
    return shown.slice(0, position).concat(shown.slice(position + 1));
  });
  logIndexOf.follow(before, (index) => (shownBefore ? indexWithout(index, shownBefore, position) : undefined));
}

// The index without the entry shown at `position`, or undefined when only a new pass gives it
// exactly (amounts that are not whole numbers). When that entry held its book's first or last
// date alone, the book's next date is found near it: the shown order is by date, so the other
// entries of that date lie beside it, and the next later or earlier date of the same book is the
// nearest entry of that book before or after it.
function indexWithout(index, shown, position) {
  const entry = shown[position];
  const id = asText(entry?.bookId);
  const logged = index.get(id);
  const amount = numberOf(entry?.amount);
  if (!logged || !logged.whole || !Number.isSafeInteger(amount)) return undefined;
  const next = new Map(index);
  if (logged.count === 1) {
    next.delete(id);
    return next;
  }
  const book = { ...logged, read: logged.read - amount, count: logged.count - 1 };
  const date = asText(entry.date);
  const sameBook = (at) => asText(shown[at].bookId) === id;
  const datedAt = (at) => asText(shown[at].date);
  let alsoOnDate = false;
  for (let at = position - 1; at >= 0 && datedAt(at) === date && !alsoOnDate; at -= 1) alsoOnDate = sameBook(at);
  for (let at = position + 1; at < shown.length && datedAt(at) === date && !alsoOnDate; at += 1) alsoOnDate = sameBook(at);
  if (date !== '' && !alsoOnDate) {
    const nearest = (from, step) => {
      for (let at = from; at >= 0 && at < shown.length; at += step) {
        if (sameBook(at) && datedAt(at) !== '') return datedAt(at);
      }
      return '';
    };
    if (date === book.last) book.last = nearest(position + 1, 1);
    if (date === book.first) book.first = nearest(position - 1, -1);
  }
  next.set(id, book);
  return next;
}
