// Reading against the plan: per plan the amount read so far by day against its own pace (its
// daily amount from its start date), how far ahead or behind that is, and the amount read per week.
// Pure: the plans, the log and today are arguments.
import { dayNumber, dayNumberWeekday, dayText, localDayNumber } from '../foundation/dates.js';
import { asText } from '../foundation/record-values.js';
import { logEntries, numberOf } from './reading-progress.js';

// The short unit of the pace words and the bars: "提前 12 页", "落后 3 章".
const SHORT_UNITS = { pages: '页', chapters: '章', time: '分钟' };

export function unitKey(mode) {
  return mode === 'chapters' || mode === 'time' ? mode : 'pages';
}

export function shortUnit(mode) {
  return SHORT_UNITS[unitKey(mode)];
}

// The log's entries per book id, each book's in the order of the log.
export function entriesByBook(log) {
  const byBook = new Map();
  for (const entry of logEntries(log)) {
    const id = asText(entry.bookId);
    const list = byBook.get(id);
    if (list) list.push(entry);
    else byBook.set(id, [entry]);
  }
  return byBook;
}

// dayNumber of each date text, read once: a log of years has far fewer dates than entries.
function datedOnce() {
  const seen = new Map();
  return (text) => {
    let day = seen.get(text);
    if (day === undefined) {
      day = dayNumber(text);
      seen.set(text, day);
    }
    return day;
  };
}

// How far the plan is against its pace at its end day: today, or its finish date once it is
// finished. `progress` is the plan's readingProgress (its start and finish dates). Returns null
// when the plan has no start date. The amount read counts the entries up to the end day, those
// without a date too; the points are the amount read by each day with entries (day 0 is the start
// day; entries before the start count on it).
export function planPace(plan, progress, entries, today) {
  const start = dayNumber(progress.startDate);
  if (Number.isNaN(start)) return null;
  const finish = dayNumber(progress.finishDate);
  const todayNumber = localDayNumber(today);
  const end = Number.isNaN(finish) ? todayNumber : Math.min(finish, todayNumber);
  const days = Math.max(0, end - start + 1);
  const daily = Math.max(0, numberOf(plan.daily));
  const total = Math.abs(numberOf(plan.total));

  let read = 0;
  const byDay = new Map();
  const dayOf = datedOnce();
  for (const entry of entries) {
    const amount = numberOf(entry.amount);
    const day = dayOf(asText(entry.date));
    if (Number.isNaN(day)) read += amount;
    else if (day <= end) {
      const at = Math.max(0, day - start);
      byDay.set(at, (byDay.get(at) ?? 0) + amount);
    }
  }
  const base = read;
  const points = [];
  let sum = read;
  for (const at of [...byDay.keys()].sort((a, b) => a - b)) {
    sum += byDay.get(at);
    points.push([at, sum]);
  }
  read = sum;
  const planned = daily > 0 ? daily * days : null;
  const expected = planned === null ? null : total > 0 ? Math.min(total, planned) : planned;
  return {
    startDate: progress.startDate,
    endDate: dayText(Math.max(end, start)),
    days,
    daily,
    total,
    read,
    base,
    expected,
    diff: expected === null ? null : read - expected,
    finished: progress.done === true,
    points,
  };
}

// "提前 12 页", "落后 3 章", "正好跟上计划"; a plan without a daily amount, or one whose start
// date is still to come, says so.
export function paceWords(pace, mode) {
  if (pace.days === 0) return '还没开始';
  if (pace.diff === null) return '没有每日目标';
  const amount = Math.round(Math.abs(pace.diff));
  if (amount === 0) return '正好跟上计划';
  return `${pace.diff > 0 ? '提前' : '落后'} ${amount} ${shortUnit(mode)}`;
}

// The amount read in each of the `weeks` weeks (Monday to Sunday) up to this one, oldest first,
// per unit; entries of books no plan knows have no unit and are left out.
export function weeklySums(log, plansById, today, weeks = 8) {
  const todayNumber = localDayNumber(today);
  const thisMonday = todayNumber - (dayNumberWeekday(todayNumber) - 1);
  const firstMonday = thisMonday - 7 * (weeks - 1);
  const rows = Array.from({ length: weeks }, (_, i) => ({
    monday: dayText(firstMonday + 7 * i),
    sums: { pages: 0, chapters: 0, time: 0 },
  }));
  const dayOf = datedOnce();
  for (const entry of logEntries(log)) {
    const day = dayOf(asText(entry.date));
    if (Number.isNaN(day) || day < firstMonday || day > thisMonday + 6) continue;
    const plan = plansById.get(asText(entry.bookId));
    if (!plan) continue;
    rows[Math.floor((day - firstMonday) / 7)].sums[unitKey(plan.mode)] += numberOf(entry.amount);
  }
  const units = ['pages', 'chapters', 'time'].filter((unit) => rows.some((row) => row.sums[unit] !== 0));
  return { weeks: rows, units };
}
