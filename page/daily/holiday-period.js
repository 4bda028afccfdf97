// Which days the holiday calendar shows: the current holiday (from the profile's start date, else
// the first day with a check-in, at most the last 120 days) or one earlier year's days with
// records. Pure: the records and today are arguments.
import { dayNumber, dayText, formatDate } from '../foundation/dates.js';
import { asText, isRecord } from '../foundation/record-values.js';

const RECENT_DAYS = 120;

const CALENDAR_DATE = /^\d{4}-\d{2}-\d{2}$/;

// The check-in dates that name a real calendar day up to today, as text, in no order.
function recordDates(taskCheck, todayText) {
  if (!isRecord(taskCheck)) return [];
  return Object.keys(taskCheck).filter((date) => date <= todayText && CALENDAR_DATE.test(date) && !Number.isNaN(dayNumber(date)));
}

// The years that hold check-ins up to today, newest first.
export function recordYears(taskCheck, today) {
  const years = new Set(recordDates(taskCheck, formatDate(today)).map((date) => date.slice(0, 4)));
  return [...years].sort().reverse();
}

export function currentPeriod(profile, taskCheck, today) {
  const to = formatDate(today);
  const stated = isRecord(profile) ? asText(profile.startDate) : '';
  let from = to;
  if (!Number.isNaN(dayNumber(stated)) && stated <= to) from = stated;
  else {
    for (const date of recordDates(taskCheck, to)) if (date < from) from = date;
  }
  const earliest = dayText(dayNumber(to) - (RECENT_DAYS - 1));
  return { from: from < earliest ? earliest : from, to };
}

// The days of `year` from its first to its last check-in (up to today); null when it has none.
export function yearPeriod(taskCheck, year, today) {
  const dates = recordDates(taskCheck, formatDate(today)).filter((date) => date.startsWith(`${year}-`));
  if (dates.length === 0) return null;
  dates.sort();
  return { from: dates[0], to: dates.at(-1) };
}
