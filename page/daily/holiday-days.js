// The holiday's days as the calendar colours them: per day the tasks that counted, how many were
// ticked, and a step of the share; and the streak figures beside it. Pure: the records, the period
// and today are arguments.
import { addDays, dayNumber, dayNumberWeekday, dayText, formatDate } from '../foundation/dates.js';
import { asText, readEntry, recordsOf } from '../foundation/record-values.js';
import { runEndingAt, streakDays } from './week-record.js';

// A task added on the settings page carries the moment it was made in its id ("t" and the
// milliseconds); it counts from that day on. Other ids (the presets', imported ones) say nothing
// and count on every day.
const MADE_AT = /^t(\d{12,14})$/;

export function taskAddedOn(task) {
  const match = MADE_AT.exec(asText(task?.id));
  if (!match) return '';
  const made = new Date(Number(match[1]));
  return Number.isNaN(made.getTime()) ? '' : formatDate(made);
}

// The step of a day's share: 0 nothing done (or nothing to do), 4 everything, 1–3 the thirds
// between, so the darkest cells are exactly the days with every task done.
export function shareLevel(done, total) {
  if (total <= 0 || done <= 0) return 0;
  if (done >= total) return 4;
  return Math.min(3, 1 + Math.floor((3 * done) / total));
}

// The current tasks, or only the one with the id `filter` (all of them when none has it).
export function chosenTasks(tasks, filter = '') {
  const list = recordsOf(tasks).map(({ record }) => ({ id: asText(record.id), name: asText(record.name), since: taskAddedOn(record) }));
  if (filter === '') return list;
  const one = list.filter((task) => task.id === filter);
  return one.length > 0 ? one : list;
}

// One record per calendar day from `from` to `to` (YYYY-MM-DD, both included). A task counts on a
// day from the day it was added, or on any day it was ticked or unticked; a day with nothing to
// count has total 0. `met` is what a streak counts: a check-in, or the chosen task ticked.
export function dayShares(tasks, taskCheck, from, to, filter = '') {
  const chosen = chosenTasks(tasks, filter);
  const single = filter !== '' && chosen.length === 1 && chosen[0].id === filter;
  const first = dayNumber(from);
  const last = dayNumber(to);
  const days = [];
  if (Number.isNaN(first) || Number.isNaN(last)) return days;
  for (let number = first; number <= last; number += 1) {
    const date = dayText(number);
    const entry = readEntry(taskCheck, date);
    let total = 0;
    let done = 0;
    for (const task of chosen) {
      const mark = readEntry(entry, task.id);
      if (task.since !== '' && task.since > date && mark === undefined) continue;
      total += 1;
      if (mark === true) done += 1;
    }
    const checkedIn = single ? readEntry(entry, filter) !== undefined : entry !== null && typeof entry === 'object' && Object.keys(entry).length > 0;
    days.push({
      date,
      number,
      weekday: dayNumberWeekday(number),
      total,
      done,
      checkedIn,
      level: shareLevel(done, total),
      full: total > 0 && done === total,
      met: single ? done > 0 : checkedIn,
    });
  }
  return days;
}

// The longest run of consecutive days that `met` in the list, and the days with every task done.
export function runFigures(days) {
  let longest = 0;
  let run = 0;
  let fullDays = 0;
  for (const day of days) {
    run = day.met ? run + 1 : 0;
    longest = Math.max(longest, run);
    if (day.full) fullDays += 1;
  }
  return { longest, fullDays };
}

// The streak as of today: for all tasks the check-in streak of the week record (`runBefore` as
// there); for one task the days it was ticked, counted back from today, or from yesterday while
// today has none.
export function currentStreak(taskCheck, today, filter = '', runBefore = undefined) {
  if (filter === '') return streakDays(taskCheck, today, runBefore);
  const ticked = (map, date) => readEntry(readEntry(map, date), filter) === true;
  return (ticked(taskCheck, formatDate(today)) ? 1 : 0) + runEndingAt(taskCheck, addDays(today, -1), ticked);
}
