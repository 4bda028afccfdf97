// Category arithmetic over schedule entries: their colours and shares of the day, and the reminder
// a row's bell matches. Pure.
import { categories, UNKNOWN_CATEGORY_COLOR } from './categories.js';
import { normalClock, rangeMinutes, slotStart } from './dates.js';
import { asText, isRecord } from './record-values.js';

// Entries without a category count as rest in the header badges.
const DEFAULT_SHARE_TYPE = '休息';

export function categoryColor(id, table = categories) {
  const key = asText(id);
  const found = table.find((category) => category.id === key);
  return found ? found.color : UNKNOWN_CATEGORY_COLOR;
}

// Share in whole percent, halves up. Multiplying first keeps exact halves exact (7/40 → 17.5).
export function percentOf(part, total) {
  if (!(total > 0)) return 0;
  const share = Math.round((part * 100) / total);
  return Number.isFinite(share) ? share : 0;
}

// Header badges: [{id, minutes, share}] in order of first appearance. Types outside the table count
// under their own name; rows without a readable range count nowhere, as in the summary.
export function categoryShares(schedule) {
  const minutes = new Map();
  for (const entry of Array.isArray(schedule) ? schedule : []) {
    if (!isRecord(entry)) continue;
    const duration = rangeMinutes(entry.time);
    if (duration === null) continue;
    const type = asText(entry.type) || DEFAULT_SHARE_TYPE;
    minutes.set(type, (minutes.get(type) ?? 0) + duration);
  }
  let total = 0;
  for (const value of minutes.values()) total += value;
  return [...minutes].map(([id, value]) => ({ id, minutes: value, share: percentOf(value, total) }));
}

// Settings page summary: one item per category of the table, in table order; only entries with a
// readable range and a known category count.
export function summaryShares(schedule, table = categories) {
  const buckets = new Map(table.map((category) => [category.id, 0]));
  let total = 0;
  for (const entry of Array.isArray(schedule) ? schedule : []) {
    if (!isRecord(entry)) continue;
    const duration = rangeMinutes(entry.time);
    const type = asText(entry.type);
    if (duration === null || !buckets.has(type)) continue;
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

// The reminder time of a schedule row's bell: the slot's start as HH:MM, or null when it cannot be
// read (a reminder at such a time could never fire).
export function bellTime(time) {
  return normalClock(slotStart(time));
}

// Whether some reminder is at a slot's start or has its content, for many slots at once: the
// reminders' times and contents are gathered once, so a long day costs rows plus reminders, not
// their product.
export function reminderMatcher(alarms) {
  const times = new Set();
  const contents = new Set();
  for (const alarm of Array.isArray(alarms) ? alarms : []) {
    if (!isRecord(alarm)) continue;
    times.add(asText(alarm.time));
    contents.add(asText(alarm.content));
  }
  return (start, content) => times.has(start) || contents.has(content);
}

// Index of the first reminder at the slot's start or with the slot's content, else -1.
export function matchingReminderIndex(alarms, start, content) {
  if (!Array.isArray(alarms)) return -1;
  return alarms.findIndex(
    (alarm) => isRecord(alarm) && (asText(alarm.time) === start || asText(alarm.content) === content),
  );
}
