// Time arithmetic over schedule entries, their category shares and their day filter. Pure: the day
// that matters is an argument (the clock's today by default).
import { categories, UNKNOWN_CATEGORY_COLOR } from './categories.js';
import { now } from './clock.js';
import { clockMinutes, isoWeekday } from './dates.js';
import { asText, isRecord } from './record-values.js';

export const DAY_MINUTES = 1440;
// Entries without a category count as rest in the header badges.
const DEFAULT_SHARE_TYPE = '休息';

export function categoryColor(id, table = categories) {
  const key = asText(id);
  const found = table.find((category) => category.id === key);
  return found ? found.color : UNKNOWN_CATEGORY_COLOR;
}

// Duration of "start-end"; a range that wraps past midnight gets a day added; 0 when unreadable.
export function rangeMinutes(time) {
  const text = asText(time);
  if (text === '') return 0;
  const pieces = text.split('-');
  if (pieces.length !== 2) return 0;
  const start = clockMinutes(pieces[0]);
  const end = clockMinutes(pieces[1]);
  if (start === null || end === null) return 0;
  const duration = end - start;
  return duration < 0 ? duration + DAY_MINUTES : duration;
}

// One part of "HH:MM" for the badge shares: empty reads 0, missing or not a number reads NaN.
function shareNumber(part) {
  if (part === undefined) return NaN;
  const text = part.trim();
  if (text === '') return 0;
  return /^\d+$/.test(text) ? Number(text) : NaN;
}

function shareClock(piece) {
  const [hours, minutes] = piece.trim().split(':');
  return shareNumber(hours) * 60 + shareNumber(minutes);
}

// Share in whole percent, halves up. Multiplying first keeps exact halves exact (7/40 → 17.5).
export function percentOf(part, total) {
  if (!(total > 0)) return 0;
  const share = Math.round((part * 100) / total);
  return Number.isFinite(share) ? share : 0;
}

// Header badges: [{id, minutes, share}] in order of first appearance. Equal start and end count a
// whole day, types outside the table count under their own name, and one unreadable time leaves
// minutes without a value (null) for its category and every share at 0.
export function categoryShares(schedule) {
  const minutes = new Map();
  for (const entry of Array.isArray(schedule) ? schedule : []) {
    if (!isRecord(entry)) continue;
    const time = asText(entry.time);
    if (time === '' || !/\d{2}:\d{2}/.test(time)) continue;
    const pieces = time.split('-');
    if (pieces.length < 2) continue;
    const start = shareClock(pieces[0]);
    let end = shareClock(pieces[1]);
    if (end <= start) end += DAY_MINUTES;
    const type = asText(entry.type) || DEFAULT_SHARE_TYPE;
    minutes.set(type, (minutes.get(type) ?? 0) + (end - start));
  }
  let total = 0;
  for (const value of minutes.values()) total += value;
  return [...minutes].map(([id, value]) => ({
    id,
    minutes: Number.isNaN(value) ? null : value,
    share: Number.isNaN(total) ? 0 : percentOf(value, total),
  }));
}

// Settings page summary: one item per category of the table, in table order; only entries with a
// readable positive range and a known category count.
export function summaryShares(schedule, table = categories) {
  const buckets = new Map(table.map((category) => [category.id, 0]));
  let total = 0;
  for (const entry of Array.isArray(schedule) ? schedule : []) {
    if (!isRecord(entry)) continue;
    const duration = rangeMinutes(entry.time);
    const type = asText(entry.type);
    if (duration <= 0 || !buckets.has(type)) continue;
    buckets.set(type, buckets.get(type) + duration);
    total += duration;
  }
  return table.map((category) => ({
    id: category.id,
    label: category.label,
    color: category.color,
    minutes: buckets.get(category.id),
    share: percentOf(buckets.get(category.id), total),
  }));
}

export function dayFilterMatches(day, date = now()) {
  const filter = asText(day) || '每天';
  const weekday = isoWeekday(date);
  if (filter === '工作日') return weekday <= 5;
  if (filter === '节假日') return weekday >= 6;
  return true;
}

export function repeatForDay(day) {
  const filter = asText(day);
  if (filter === '工作日') return 'weekday';
  if (filter === '节假日') return 'weekend';
  return 'daily';
}

// The start of a slot's time: the text before the first "-", trimmed.
export function slotStart(time) {
  return asText(time).split('-')[0].trim();
}

// Index of the first reminder at the slot's start or with the slot's content, else -1.
export function matchingReminderIndex(alarms, start, content) {
  if (!Array.isArray(alarms)) return -1;
  return alarms.findIndex(
    (alarm) => isRecord(alarm) && (asText(alarm.time) === start || asText(alarm.content) === content),
  );
}
