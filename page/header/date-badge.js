// The header's date badge with the days-together count, and the running clock inside it.
import { now, nowMs } from '../foundation/clock.js';
import { dayNumber, localDayNumber, pad2, todayString, weekdayName } from '../foundation/dates.js';
import { asText } from '../foundation/record-values.js';
import { AppState } from '../records/app-state.js';
import { writeText } from '../frames/write-text.js';

const DEFAULT_START_DATE = '2026-08-01';

// Calendar days from the start date to the local date of the instant, counting the start day
// as 1, so the count turns over at local midnight together with the badge's date (measured from
// midnight UTC it would change in the middle of the day in most zones). Not clamped: before the
// start date the count is 0 or negative (togetherText words it). An unreadable start date counts from the default one.
export function daysTogether(startDate, instantMs) {
  let start = dayNumber(startDate);
  if (Number.isNaN(start)) start = dayNumber(DEFAULT_START_DATE);
  return localDayNumber(new Date(instantMs)) - start + 1;
}

// The badge's count in words: from the start day on, the days together; before it (a start date
// ahead, or a clock set back years) how many days remain, never a negative count.
function togetherText(count) {
  if (!Number.isFinite(count)) return '';
  return count >= 1 ? `已陪伴你 ${count} 天` : `距开始还有 ${1 - count} 天`;
}

// Without a start date the count runs from the first day of use: the earliest day with a check-in
// or a reading entry, or today (a new user's first day counts 1, not the days since a fixed date).
function firstDayOfUse(records, today) {
  let first = today;
  for (const day of Object.keys(records.taskCheck ?? {})) if (day < first && !Number.isNaN(dayNumber(day))) first = day;
  for (const entry of Array.isArray(records.reading) ? records.reading : []) {
    const day = asText(entry?.date);
    if (day !== '' && day < first && !Number.isNaN(dayNumber(day))) first = day;
  }
  return first;
}

function profileStartDate() {
  const startDate = asText(AppState.profile?.startDate);
  return startDate !== '' ? startDate : firstDayOfUse(AppState, todayString());
}

// The local date the badge shows, so the clock can tell when midnight has passed.
let renderedDate = null;
const newDayListeners = new Set();

// `listener()` runs once each time the clock's tick finds that local midnight has passed, after
// the badge shows the new date: every view that shows "today" moves to the new day with it.
export function onNewDay(listener) {
  newDayListeners.add(listener);
  return () => newDayListeners.delete(listener);
}

export function renderDateBadge() {
  const badge = document.getElementById('dateBadge');
  if (!badge) return;
  renderedDate = todayString();
  const together = togetherText(daysTogether(profileStartDate(), nowMs()));
  const text = `📅 ${renderedDate} ${weekdayName()}${together ? ` · ${together}` : ''} `;
  // The badge's own text is written only when it differs, and the clock is kept: a redraw of the
  // header after a save neither relays nor repaints the badge.
  let clock = document.getElementById('clock');
  if (!clock || clock.parentNode !== badge || badge.firstChild?.nodeType !== 3) {
    badge.textContent = text;
    clock = document.createElement('span');
    clock.id = 'clock';
    clock.className = 'clock';
    badge.appendChild(clock);
  } else if (badge.firstChild.data !== text) {
    badge.firstChild.data = text;
  }
  tickClock();
}

// Writes the local time; past midnight it redraws the whole badge so the date is today's.
export function tickClock() {
  const clock = document.getElementById('clock');
  if (!clock) return;
  if (renderedDate !== null && todayString() !== renderedDate) {
    renderDateBadge();
    for (const listener of newDayListeners) listener();
    return;
  }
  const time = now();
  writeText(clock, pad2(time.getHours()) + ':' + pad2(time.getMinutes()) + ':' + pad2(time.getSeconds()));
}
