// The week's check-in record and the streak, computed from the task list and the CheckMap. Pure:
// today is an argument.
import { addDays, dateText, daysInMonth, formatDate, isoWeekday } from '../foundation/dates.js';
import { asText, entryCount, readEntry, recordsOf } from '../foundation/record-values.js';
import { percentOf } from '../foundation/schedule-math.js';

const WEEKDAY_LABELS = ['一', '二', '三', '四', '五', '六', '日'];

const RATE_GOOD = '#10b981';
const RATE_FAIR = 'var(--accent)';
const RATE_LOW = '#ef4444';

export function rateColor(percent) {
  if (percent >= 80) return RATE_GOOD;
  if (percent >= 60) return RATE_FAIR;
  return RATE_LOW;
}

// The ids of the current task list (records only), as text.
export function taskIds(tasks) {
  return recordsOf(tasks).map(({ record }) => asText(record.id));
}

// A day has a check-in once any task was ticked or unticked, deleted tasks included.
function hasCheckIn(taskCheck, date) {
  return entryCount(readEntry(taskCheck, date)) > 0;
}

export function doneCount(ids, taskCheck, date) {
  const day = readEntry(taskCheck, date);
  return ids.filter((id) => readEntry(day, id) === true).length;
}

// Consecutive days with a check-in (or, given `met`, days that pass it), counted back from `day`
// on. The walk steps through calendar dates as numbers: a streak of years would otherwise make and
// read a local Date for every day, each a look-up of the time zone, and the first drawing of the
// check tab paid for all of them.
export function runEndingAt(taskCheck, day, met = hasCheckIn) {
  let [year, month, date] = [day.getFullYear(), day.getMonth() + 1, day.getDate()];
  let run = 0;
  while (met(taskCheck, dateText(year, month, date))) {
    run += 1;
    date -= 1;
    if (date === 0) {
      month -= 1;
      if (month === 0) {
        month = 12;
        year -= 1;
      }
      date = daysInMonth(year, month);
    }
  }
  return run;
}

// Consecutive days with a check-in, counted back from today, or from yesterday while today has none.
// `runBefore(today)` gives the run ending yesterday (a caller may keep it from one tick to the next).
export function streakDays(taskCheck, today, runBefore = (day) => runEndingAt(taskCheck, addDays(day, -1))) {
  return (hasCheckIn(taskCheck, formatDate(today)) ? 1 : 0) + runBefore(today);
}

// Monday to Sunday of today's week: per-day records, totals T (tasks × 7), N (done), D (days with a
// check-in), the rate P and the streak.
export function weekRecord(tasks, taskCheck, today, runBefore = undefined) {
  const ids = taskIds(tasks);
  const todayText = formatDate(today);
  const monday = addDays(today, 1 - isoWeekday(today));
  const days = WEEKDAY_LABELS.map((weekdayLabel, offset) => {
    const date = addDays(monday, offset);
    const text = formatDate(date);
    const done = doneCount(ids, taskCheck, text);
    return {
      date: text,
      weekdayLabel,
      dayLabel: `${date.getMonth() + 1}.${date.getDate()}`,
      total: ids.length,
      done,
      percent: percentOf(done, ids.length),
      checkedIn: hasCheckIn(taskCheck, text),
      isToday: text === todayText,
      future: text > todayText,
    };
  });
  const total = days.reduce((sum, day) => sum + day.total, 0);
  const done = days.reduce((sum, day) => sum + day.done, 0);
  return {
    days,
    total,
    done,
    checkInDays: days.filter((day) => day.checkedIn).length,
    rate: percentOf(done, total),
    streak: streakDays(taskCheck, today, runBefore),
  };
}
