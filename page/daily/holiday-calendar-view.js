// The holiday calendar card of the check tab: the task filter and the year chooser, the calendar
// and the streak figures beside it. The choices live in page memory while the page is open.
import { AppState } from '../records/app-state.js';
import { now } from '../foundation/clock.js';
import { formatDate } from '../foundation/dates.js';
import { escapeHtml } from '../foundation/escape.js';
import { calendarSvg, cellClass, cellText, figuresHtml, periodTitle, stepPaths } from './holiday-calendar-svg.js';
import { holidayCalendar } from './holiday-calendar.js';
import { runBeforeToday } from './streak-memo.js';

const choice = { filter: '', year: '', focus: '' };

// A choice of the filter or the year ({ filter }, { year }), or of the cell in the Tab order ({ focus }).
export function chooseCalendar(changes) {
  Object.assign(choice, changes);
}

// Tests and a fresh page: all tasks, the current holiday.
export function resetCalendarChoice() {
  Object.assign(choice, { filter: '', year: '', focus: '' });
}

function byId(id) {
  return document.getElementById(id);
}

// The options are written again only when they differ, so an open select is not rebuilt under
// the pointer by a tick.
function fillSelect(select, options, value) {
  const html = options.map(([key, text]) => `<option value="${escapeHtml(key)}">${escapeHtml(text)}</option>`).join('');
  if (select.dataset.options !== html) {
    select.innerHTML = html;
    select.dataset.options = html;
  }
  select.value = value;
}

// The same days drawn again (a tick, a redraw after a change): only the cells whose step or
// count changed are touched, so a tick costs a few attributes, not the whole picture, and the
// focus and the label stay where they are.
function patchCells(grid, days, todayText) {
  const cells = grid.querySelectorAll('.cal-cell');
  if (cells.length !== days.length) return false;
  const byDate = new Map(days.map((day) => [day.date, day]));
  for (const cell of cells) {
    const day = byDate.get(cell.getAttribute('data-date'));
    if (!day) return false;
    const classes = cellClass(day, todayText);
    if (cell.getAttribute('class') !== classes) cell.setAttribute('class', classes);
    const label = cellText(day, todayText);
    if (cell.getAttribute('aria-label') !== label) cell.setAttribute('aria-label', label);
  }
  const paths = grid.querySelectorAll('.cal-steps > path');
  stepPaths(days).forEach((d, level) => {
    if (paths[level] && paths[level].getAttribute('d') !== d) paths[level].setAttribute('d', d);
  });
  return true;
}

export function renderHolidayCalendar() {
  const grid = byId('calGrid');
  if (!grid) return;
  const today = now();
  const calendar = holidayCalendar(AppState, today, choice, (day) => runBeforeToday(AppState.taskCheck, day));
  Object.assign(choice, { filter: calendar.filter, year: calendar.year });
  const filter = byId('calFilter');
  if (filter) {
    const tasks = calendar.tasks.filter(({ id }) => id !== '');
    fillSelect(filter, [['', '全部任务'], ...tasks.map(({ id, name }) => [id, name || '未命名任务'])], calendar.filter);
  }
  const year = byId('calYear');
  if (year) fillSelect(year, [['', '本期'], ...calendar.years.map((y) => [y, `${y} 年`])], calendar.year);
  const todayText = formatDate(today);
  const title = periodTitle(calendar);
  const drawn = `${title}|${todayText}`;
  if (grid.dataset.drawn !== drawn || !patchCells(grid, calendar.days, todayText)) {
    const focused = grid.contains(document.activeElement) ? document.activeElement.getAttribute('data-date') : null;
    grid.innerHTML = calendarSvg(calendar.days, { today: todayText, title, focus: choice.focus });
    grid.dataset.drawn = drawn;
    // A cell that had the focus keeps it when the calendar is drawn anew.
    if (focused) grid.querySelector(`[data-date="${focused}"]`)?.focus();
  }
  const figures = byId('calFigures');
  if (figures) figures.innerHTML = figuresHtml(calendar);
}
