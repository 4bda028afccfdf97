// The one home of clock and date texts: calendar dates (YYYY-MM-DD), file dates (YYYYMMDD), clock
// times (HH:MM), time ranges ("HH:MM-HH:MM") and whole numbers typed into fields. Every place that
// reads or writes one of these goes through here, so a time the scheduler can fire is the same
// time the views show and the editors accept. "Now" comes from the clock.
import { now } from './clock.js';
import { asText } from './record-values.js';

const DAY_MS = 86400000;
const DAY_MINUTES = 1440;
const WEEKDAY_NAMES = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];

export function pad2(n) {
  return n < 10 ? '0' + n : String(n);
}

// A calendar date as the records write it: YYYY-MM-DD, months counted from 1.
export function dateText(year, month, day) {
  return year + '-' + pad2(month) + '-' + pad2(day);
}

export function formatDate(date) {
  return dateText(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// Days in a month of the Gregorian calendar, months counted from 1.
export function daysInMonth(year, month) {
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  return month === 2 && leap ? 29 : MONTH_DAYS[month - 1];
}

// The local date as YYYYMMDD, for file names: the date the user sees on the calendar.
export function fileDate(date) {
  return String(date.getFullYear()) + pad2(date.getMonth() + 1) + pad2(date.getDate());
}

export function todayString() {
  return formatDate(now());
}

export function minuteKey(date = now()) {
  return pad2(date.getHours()) + ':' + pad2(date.getMinutes());
}

// Full-width digits, as a Chinese input method types them, as ASCII digits.
export function asciiDigits(text) {
  return asText(text).replace(/[\uFF10-\uFF19]/g, (digit) => String.fromCharCode(digit.charCodeAt(0) - 0xfee0));
}

// Typed text as the digits and colon a clock time is made of: full-width digits and colon become
// ASCII, and blanks and invisible marks (direction marks, joiners) go.
function plainClock(text) {
  return asciiDigits(text)
    .replace(/\uFF1A/g, ':')
    .replace(/[\s\p{Cf}]/gu, '');
}

// Minutes after midnight of a clock time ("7:5", "07:05", "０７：０５" …, hours 0–23, minutes
// 0–59), else null.
export function clockMinutes(text) {
  const match = /^(\d{1,2}):(\d{1,2})$/.exec(plainClock(text));
  if (!match) return null;
  const [hours, minutes] = [Number(match[1]), Number(match[2])];
  return hours <= 23 && minutes <= 59 ? hours * 60 + minutes : null;
}

export function clockText(minutes) {
  return pad2(Math.floor(minutes / 60)) + ':' + pad2(minutes % 60);
}

// A clock time as HH:MM, or null when it cannot be read.
export function normalClock(text) {
  const minutes = clockMinutes(text);
  return minutes === null ? null : clockText(minutes);
}

// "07:30-08:00" → start and end parts; "21:00" → the start only.
export function splitRange(time) {
  const [start = '', end = ''] = asText(time).split('-');
  return { start, end };
}

// The start of a slot's time: the text before the first "-", trimmed.
export function slotStart(time) {
  return splitRange(time).start.trim();
}

// Minutes of "start-end". An end before the start runs past midnight (a bedtime slot); an end
// equal to the start is a whole day. null when the text is not two readable times.
export function rangeMinutes(time) {
  const pieces = asText(time).split('-');
  if (pieces.length !== 2) return null;
  const start = clockMinutes(pieces[0]);
  const end = clockMinutes(pieces[1]);
  if (start === null || end === null) return null;
  return end > start ? end - start : end - start + DAY_MINUTES;
}

// The text a confirmed start and end give (HH:MM or empty each), or null when both are set and
// equal: a slot has a length. An end before the start runs past midnight, as rangeMinutes reads it.
export function joinRange(start, end) {
  if (start && end && clockMinutes(start) === clockMinutes(end)) return null;
  return start + (end ? '-' + end : '');
}

// The whole number that leads the text, with its sign ("300页" → 300, "-200" → -200); 0 when the
// text does not begin with one.
export function leadingInteger(text) {
  const match = /^\s*([+-]?\d+)/.exec(asText(text));
  return match ? Number(match[1]) : 0;
}

// Monday = 1 … Sunday = 7.
export function isoWeekday(date = now()) {
  return date.getDay() === 0 ? 7 : date.getDay();
}

// Calendar arithmetic through the date's own fields, so daylight-saving days stay whole days.
export function addDays(date, days) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

// The day number (days since 1970-01-01) of a YYYY-MM-DD date, or NaN when the text names no such
// date. Counted in UTC, so a difference of two is whole calendar days in every zone and across
// daylight-saving changes.
export function dayNumber(text) {
  const match = /^(\d{4,})-(\d{1,2})-(\d{1,2})$/.exec(asText(text));
  if (!match) return NaN;
  const [year, month, day] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const ms = Date.UTC(year, month, day);
  const check = new Date(ms);
  return check.getUTCMonth() === month && check.getUTCDate() === day ? Math.round(ms / DAY_MS) : NaN;
}

// The YYYY-MM-DD text of a day number (the inverse of dayNumber).
export function dayText(number) {
  const date = new Date(number * DAY_MS);
  return dateText(date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate());
}

// Monday = 1 … Sunday = 7 of a day number (day 0, 1970-01-01, was a Thursday).
export function dayNumberWeekday(number) {
  return ((((number + 3) % 7) + 7) % 7) + 1;
}

// The day number of the local calendar date of `date`.
export function localDayNumber(date) {
  return dayNumber(formatDate(date));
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

// "周一" … "周日" of an ISO weekday (Monday = 1 … Sunday = 7).
export function isoWeekdayName(weekday) {
  return WEEKDAY_NAMES[weekday % 7];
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
