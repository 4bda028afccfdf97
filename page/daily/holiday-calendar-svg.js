// The holiday calendar as SVG mark-up: weeks as columns (Monday at the top), one cell per day
// coloured by its step (paths of classes cal-l0 … cal-l4, coloured by the theme in the style
// sheet), month labels over the weeks they begin in, today outlined. Pure: days from dayShares, today as text.
// On screen it is a grid whose cells name their day and count (one of them in the Tab order);
// printed, one picture with one name.
import { isoWeekdayName } from '../foundation/dates.js';
import { escapeHtml } from '../foundation/escape.js';

const CELL = 14;
const STEP = 17;
const LEFT = 22;
const TOP = 16;
const ROW_LABELS = { 1: '一', 3: '三', 5: '五', 7: '日' };

function monthDay(date) {
  return { month: Number(date.slice(5, 7)), day: Number(date.slice(8, 10)) };
}

export function dayLabel(day) {
  const { month, day: date } = monthDay(day.date);
  return `${month}月${date}日 ${isoWeekdayName(day.weekday)}`;
}

function countText(day) {
  return day.total === 0 ? '没有任务' : `${day.done} / ${day.total} 项完成`;
}

// What a cell says to a screen reader and in its small label.
export function cellText(day, todayText) {
  return `${dayLabel(day)} · ${countText(day)}${day.date === todayText ? ' · 今天' : ''}`;
}

// Each day's column (its week, counted from the week of the first day) and row (its weekday).
export function calendarLayout(days) {
  if (days.length === 0) return { columns: 0, cells: [], months: [] };
  const firstMonday = days[0].number - (days[0].weekday - 1);
  const cells = days.map((day) => ({ day, column: Math.floor((day.number - firstMonday) / 7), row: day.weekday - 1 }));
  const columns = cells.at(-1).column + 1;
  // A month is named over the week of its first day; the first week names its own month unless
  // the next month's name would stand right beside it.
  const months = [];
  for (const { day, column } of cells) {
    const { month, day: date } = monthDay(day.date);
    if (date === 1) months.push({ column, text: `${month}月` });
  }
  if (!months.some(({ column }) => column < 3)) months.unshift({ column: 0, text: `${monthDay(days[0].date).month}月` });
  return { columns, cells, months };
}

function calendarSize(columns) {
  return { width: LEFT + Math.max(columns, 1) * STEP, height: TOP + 7 * STEP };
}

export function cellClass(day, todayText) {
  return `cal-cell cal-l${day.level}${day.date === todayText ? ' cal-today' : ''}`;
}

// The cell a day's rect covers on screen: invisible, it takes the focus, the pointer and the name;
// the colours are the step paths under it.
function cellMark({ day, column, row }, todayText, focus) {
  return (
    `<rect class="${cellClass(day, todayText)}" x="${LEFT + column * STEP}" y="${TOP + row * STEP}" ` +
    `width="${CELL}" height="${CELL}" rx="3" role="gridcell" data-date="${day.date}" ` +
    `tabindex="${day.date === focus ? 0 : -1}" aria-label="${escapeHtml(cellText(day, todayText))}"/>`
  );
}

// The outline of one rounded cell, as path data.
function cellOutline(x, y) {
  return `M${x + 3} ${y}h8a3 3 0 0 1 3 3v8a3 3 0 0 1-3 3h-8a3 3 0 0 1-3-3v-8a3 3 0 0 1 3-3z`;
}

// The cells of each step (0 to 4) as one path each: five shapes to paint, not one per day, which
// a window without compositing paints one by one.
export function stepPaths(days) {
  const paths = ['', '', '', '', ''];
  for (const { day, column, row } of calendarLayout(days).cells) paths[day.level] += cellOutline(LEFT + column * STEP, TOP + row * STEP);
  return paths;
}

function stepsMark(days) {
  return `<g class="cal-steps" aria-hidden="true">${stepPaths(days).map((d, level) => `<path class="cal-l${level}" d="${d}"/>`).join('')}</g>`;
}

// `focus`: the date of the cell in the Tab order (the last day when it is not shown).
export function calendarSvg(days, { today, title, interactive = true, focus = '' }) {
  const { columns, cells, months } = calendarLayout(days);
  const { width, height } = calendarSize(columns);
  const tabbable = days.some((day) => day.date === focus) ? focus : (days.at(-1)?.date ?? '');
  const labels =
    months.map(({ column, text }) => `<text x="${LEFT + column * STEP}" y="${TOP - 5}">${text}</text>`).join('') +
    Object.entries(ROW_LABELS)
      .map(([weekday, text]) => `<text x="0" y="${TOP + (weekday - 1) * STEP + CELL - 3}">${text}</text>`)
      .join('');
  const size = `width="${width}" height="${height}" viewBox="0 0 ${width} ${height}"`;
  // Today's ring stands a little off its cell, so it shows on the darkest step too.
  const todayCell = cells.find(({ day }) => day.date === today);
  const ring = todayCell
    ? `<rect class="cal-ring" x="${LEFT + todayCell.column * STEP - 1.5}" y="${TOP + todayCell.row * STEP - 1.5}" width="${CELL + 3}" height="${CELL + 3}" rx="4" aria-hidden="true"/>`
    : '';
  const name = escapeHtml(title);
  if (!interactive) {
    return (
      `<svg class="cal-svg" ${size} role="img" aria-label="${name}"><g class="cal-labels">${labels}</g>` +
      `${stepsMark(days)}${ring}</svg>`
    );
  }
  // Rows of the grid are the weekdays, Monday first, each holding its days in date order.
  const rows = [];
  for (let row = 0; row < 7; row += 1) {
    const marks = cells.filter((cell) => cell.row === row).map((cell) => cellMark(cell, today, tabbable));
    if (marks.length > 0) rows.push(`<g role="row">${marks.join('')}</g>`);
  }
  return (
    `<svg class="cal-svg" ${size} role="grid" aria-label="${name}">` +
    `<g class="cal-labels" aria-hidden="true">${labels}</g>${stepsMark(days)}${rows.join('')}${ring}</svg>`
  );
}

// The calendar's name: its dates and the task it shows.
export function periodTitle(calendar) {
  const { from, to } = calendar.period;
  const task = calendar.tasks.find(({ id }) => id === calendar.filter);
  return `打卡日历 ${from} 至 ${to}（${task ? task.name || '未命名任务' : '全部任务'}）`;
}

// The streak figures as the items of a description list; `current` leaves out today's streak
// (for an earlier year, say).
export function figuresHtml(calendar, { current = true } = {}) {
  const figure = (label, value) => `<div class="cal-figure"><dt>${label}</dt><dd><b>${value}</b> 天</dd></div>`;
  return (
    (current ? figure('当前连续', calendar.current) : '') +
    figure('最长连续', calendar.longest) +
    figure(calendar.filter ? '完成这项' : '全部完成', calendar.fullDays)
  );
}
