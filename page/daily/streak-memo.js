// The streak's run of days before today, kept from one drawing to the next: an unbroken run of
// years would otherwise be walked back day by day at every tick. It is kept while the check-ins are
// the same (the same map, written as often) and today is the same day; a write that changed only
// today or later carries it on (see checkInWritten).
import { addDays, formatDate } from '../foundation/dates.js';
import { revisionOf } from '../records/write.js';
import { runEndingAt } from './week-record.js';

let kept = null; // { map, revision, day: today's date, run: the days before it }

export function runBeforeToday(taskCheck, today) {
  const day = formatDate(today);
  const revision = revisionOf('taskCheck');
  if (kept && kept.map === taskCheck && kept.revision === revision && kept.day === day) return kept.run;
  const run = runEndingAt(taskCheck, addDays(today, -1));
  kept = { map: taskCheck, revision, day, run };
  return run;
}

// The check-ins were written once since `revisionBefore`, changing only the entry of `changedDay`.
export function checkInWritten(revisionBefore, changedDay) {
  if (kept && kept.revision === revisionBefore && changedDay >= kept.day) kept.revision = revisionOf('taskCheck');
}
