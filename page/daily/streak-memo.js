// The streak's run of days before today, kept from one drawing to the next: an unbroken run of
// years would otherwise be walked back day by day at every tick. It is kept while the check-ins are
// the same (the same map, written as often) and today is the same day; a write that changed only
// today's entry carries it on (see checkInWritten).
import { addDays, formatDate } from '../foundation/dates.js';
import { revisionMemo } from '../records/revision-memo.js';
import { revisionOf } from '../records/write.js';
import { runEndingAt } from './week-record.js';

const runBefore = revisionMemo((taskCheck, day) => [taskCheck, revisionOf('taskCheck'), day]);

export function runBeforeToday(taskCheck, today) {
  return runBefore.get([taskCheck, formatDate(today)], () => runEndingAt(taskCheck, addDays(today, -1)));
}

// Taken before a write of the check-ins that changes only the entry of `day` (today's date).
export function checkInState(taskCheck, day) {
  return runBefore.keyOf(taskCheck, day);
}

// The check-ins were written once since `before` (checkInState), changing only that day's entry:
// the days before it are as they were.
export function checkInWritten(before) {
  runBefore.follow(before, (run) => run);
}
