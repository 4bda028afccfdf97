// Local calendar dates as text (YYYY-MM-DD) and minute keys (HH:MM); "now" comes from the clock.
import { now } from './clock.js';
import { asText } from './record-values.js';

const DAY_MS = 86400000;
const WEEKDAY_NAMES = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];

export function pad2(n) {
  return n < 10 ? '0' + n : String(n);
}

export function formatDate(date) {
  return date.getFullYear() + '-' + pad2(date.getMonth() + 1) + '-' + pad2(date.getDate());
}

export function todayString() {
  return formatDate(now());
}

export function minuteKey(date = now()) {
  return pad2(date.getHours()) + ':' + pad2(date.getMinutes());
}

// Hours and minutes of "H:MM" or "HH:MM" (surrounding blanks allowed, no range check), else null.
export function clockParts(text) {
  const match = /^(\d{1,2}):(\d{2})$/.exec(asText(text).trim());
  return match ? { hours: Number(match[1]), minutes: Number(match[2]) } : null;
}

// "H:MM" or "HH:MM" → minutes after midnight (no range check), else null.
export function clockMinutes(text) {
  const parts = clockParts(text);
  return parts ? parts.hours * 60 + parts.minutes : null;
}

// Monday = 1 … Sunday = 7.
export function isoWeekday(date = now()) {
  return date.getDay() === 0 ? 7 : date.getDay();
}

// Calendar arithmetic through the date's own fields, so daylight-saving days stay whole days.
export function addDays(date, days) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

export function weekRange() {
  const today = now();
  const weekday = isoWeekday(today);
  return {
    monday: formatDate(addDays(today, 1 - weekday)),
    sunday: formatDate(addDays(today, 7 - weekday)),
  };
}

export function weekdayName() {
  return WEEKDAY_NAMES[now().getDay()];
}

// The birthday is taken as the calendar date it names. (Read as midnight UTC it would fall on
// the day before in zones west of UTC, and the age would turn a day early there.)
export function ageInYears(birthday) {
  if (!birthday) return '';
  const match = /^(\d{4,})-(\d{2})-(\d{2})/.exec(String(birthday));
  if (!match) return '';
  const [year, month, day] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const today = now();
  let age = today.getFullYear() - year;
  if (today.getMonth() < month || (today.getMonth() === month && today.getDate() < day)) age -= 1;
  return age;
}

export { DAY_MS };
