// The holiday calendar card of the check tab: the task filter and the year chooser, the calendar
// and the streak figures beside it. The choices live in page memory while the page is open.
import { AppState } from '../records/app-state.js';
import { now } from '../foundation/clock.js';
import { formatDate } from '../foundation/dates.js';
import { escapeHtml } from '../foundation/escape.js';
import { calendarSvg, figuresHtml, periodTitle } from './holiday-calendar-svg.js';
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
  const focused = grid.contains(document.activeElement) ? document.activeElement.getAttribute('data-date') : null;
  grid.innerHTML = calendarSvg(calendar.days, { today: formatDate(today), title: periodTitle(calendar), focus: choice.focus });
  // A cell that had the focus keeps it through a redraw (a tick in the task list does not redraw here).
  if (focused) grid.querySelector(`[data-date="${focused}"]`)?.focus();
  const figures = byId('calFigures');
  if (figures) figures.innerHTML = figuresHtml(calendar);
}
