// Which milestones the Today view lists, in which order, and with which mark. Pure.
import { now } from '../foundation/clock.js';
import { addDays, formatDate, isoWeekday } from '../foundation/dates.js';
import { asText, recordsOf } from '../foundation/record-values.js';
import { isMilestoneDone } from './milestone-key.js';

export function weekSunday(today = now()) {
  return formatDate(addDays(today, 7 - isoWeekday(today)));
}

// Milestones due on or before this week's Sunday; earlier weeks and empty dates stay in.
export function weekMilestones(milestones, today = now()) {
  const sunday = weekSunday(today);
  return recordsOf(milestones)
    .map(({ record }) => record)
    .filter((milestone) => asText(milestone.date) <= sunday);
}

// Not done before done, then by date as text; the sort is stable, so ties keep list order.
export function sortMilestones(milestones, doneMap) {
  return milestones
    .map((milestone) => ({ milestone, done: isMilestoneDone(doneMap, milestone), date: asText(milestone.date) }))
    .sort((a, b) => Number(a.done) - Number(b.done) || (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

export function milestoneMark(done, due) {
  if (done) return '✅ ';
  return due ? '⏳ ' : '🔜 ';
}
