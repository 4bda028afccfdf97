// The holiday calendar's input: the filter and the year chooser redraw it; arrow keys move the
// focus by a day (up, down) or a week (left, right), Home and End to the first and last day; a
// focused or hovered cell shows its text in a small label.
import { chooseCalendar, renderHolidayCalendar } from './holiday-calendar-view.js';

const wired = new WeakSet();
const KEY_DAYS = { ArrowUp: -1, ArrowDown: 1, ArrowLeft: -7, ArrowRight: 7 };

function cellOf(target) {
  return target?.closest?.('#calGrid .cal-cell') ?? null;
}

// The cell `steps` days from `cell`, or null when that day is not shown. Cells are in the grid in
// weekday rows, so the day is found by its date, not by its place.
function cellAfter(cell, steps) {
  const cells = [...cell.ownerSVGElement.querySelectorAll('.cal-cell')].sort((a, b) =>
    a.getAttribute('data-date') < b.getAttribute('data-date') ? -1 : 1,
  );
  if (steps === -Infinity) return cells[0];
  if (steps === Infinity) return cells.at(-1);
  const at = cells.indexOf(cell) + steps;
  return at >= 0 && at < cells.length ? cells[at] : null;
}

function moveFocus(event) {
  const cell = cellOf(event.target);
  if (!cell || event.altKey || event.ctrlKey || event.metaKey) return;
  // The label can be put away without moving the focus.
  if (event.key === 'Escape') {
    hideTip();
    return;
  }
  let steps = KEY_DAYS[event.key];
  if (event.key === 'Home') steps = -Infinity;
  if (event.key === 'End') steps = Infinity;
  if (steps === undefined) return;
  event.preventDefault();
  const next = cellAfter(cell, steps);
  if (!next || next === cell) return;
  cell.setAttribute('tabindex', '-1');
  next.setAttribute('tabindex', '0');
  chooseCalendar({ focus: next.getAttribute('data-date') });
  next.focus();
}

// The label sits above the cell (below it near the top edge), inside the card's width.
function showTip(cell) {
  const tip = document.getElementById('calTip');
  const wrap = tip?.parentElement;
  if (!tip || !wrap) return;
  tip.textContent = cell.getAttribute('aria-label');
  tip.hidden = false;
  // Measured at the left edge, where it has the card's whole width, and kept at that width.
  tip.style.left = '0px';
  tip.style.width = '';
  const box = wrap.getBoundingClientRect();
  const at = cell.getBoundingClientRect();
  const width = Math.ceil(tip.getBoundingClientRect().width);
  const height = tip.offsetHeight;
  tip.style.width = `${width}px`;
  const left = Math.max(0, Math.min(box.width - width, at.left - box.left + at.width / 2 - width / 2));
  let top = at.top - box.top - height - 6;
  if (top < 0) top = at.bottom - box.top + 6;
  tip.style.left = `${Math.round(left)}px`;
  tip.style.top = `${Math.round(top)}px`;
}

function hideTip() {
  const tip = document.getElementById('calTip');
  if (tip) tip.hidden = true;
}

function onPoint(event) {
  const cell = cellOf(event.target);
  if (cell) showTip(cell);
}

// Leaving the cells: the label goes, or, when the pointer leaves while a cell has the focus,
// goes back to that cell.
function onLeave(event) {
  if (!cellOf(event.target) || cellOf(event.relatedTarget)) return;
  const focused = event.type === 'mouseout' ? cellOf(document.activeElement) : null;
  if (focused) showTip(focused);
  else hideTip();
}

function onChoice(event) {
  const id = event.target?.id;
  if (id !== 'calFilter' && id !== 'calYear') return;
  chooseCalendar(id === 'calFilter' ? { filter: event.target.value } : { year: event.target.value, focus: '' });
  renderHolidayCalendar();
}

export function wireHolidayCalendar(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('keydown', moveFocus);
  doc.addEventListener('focusin', onPoint);
  doc.addEventListener('mouseover', onPoint);
  doc.addEventListener('focusout', onLeave);
  doc.addEventListener('mouseout', onLeave);
  doc.addEventListener('change', onChoice);
}
