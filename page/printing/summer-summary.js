// What the one-page summer report holds, from the records: the period of the current holiday
// with its calendar and streaks, what was read in it, the books finished in it and the milestones
// reached. Pure: the records and today are arguments; nothing is stored (a plan found finished is
// reported as such and finished in the records by the reading tab, not here).
import { holidayCalendar } from '../daily/holiday-calendar.js';
import { isMilestoneDone } from '../daily/milestone-key.js';
import { asText, isRecord, recordsOf } from '../foundation/record-values.js';
import { indexLog, logEntries, numberOf, readingProgress } from '../reading/reading-progress.js';
import { plansById } from '../reading/reading-log.js';
import { unitKey } from '../reading/reading-pace.js';

export function summerSummary(records, today) {
  const calendar = holidayCalendar(records, today);
  const { from, to } = calendar.period;
  const plans = plansById(records.readingPlans);
  const read = { pages: 0, chapters: 0, time: 0 };
  for (const entry of logEntries(records.reading)) {
    const date = asText(entry.date);
    const plan = plans.get(asText(entry.bookId));
    if (plan && date >= from && date <= to) read[unitKey(plan.mode)] += numberOf(entry.amount);
  }
  const index = indexLog(records.reading);
  const finished = [];
  for (const { record } of recordsOf(records.readingPlans)) {
    const { progress } = readingProgress(record, records.reading, index);
    if (progress.done && progress.finishDate >= from && progress.finishDate <= to) {
      finished.push({ name: asText(record.name), finishDate: progress.finishDate, days: progress.days });
    }
  }
  const milestones = recordsOf(records.shortTermMilestones)
    .map(({ record }) => record)
    .filter((milestone) => isMilestoneDone(records.milestoneDone, milestone))
    .map((milestone) => ({ date: asText(milestone.date), name: asText(milestone.name) }))
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const name = (isRecord(records.profile) && asText(records.profile.name)) || '我';
  return { name, calendar, read, finished, milestones };
}
