// Which reminders apply on a day and which are due in a minute. No DOM, no storage; the date comes in.
import { now } from '../foundation/clock.js';
import { clockMinutes, minuteKey } from '../foundation/dates.js';
import { repeatAppliesOn } from '../foundation/day-rules.js';
import { asText, isRecord } from '../foundation/record-values.js';

export function alarmActiveToday(alarm, date = now()) {
  return isRecord(alarm) && alarm.enabled !== false && repeatAppliesOn(alarm.repeat, date);
}

export function minutesOfDay(date) {
  return date.getHours() * 60 + date.getMinutes();
}

// A forward jump of the clock or a suspend of up to this many minutes is caught up: the reminders
// of the skipped minutes still fire, once, late. Longer gaps are not replayed.
const CATCH_UP_MINUTES = 10;
const MINUTE_MS = 60000;

// The minute starts to check at `nowMs`, the current minute last: the minutes since `lastMs` when
// the clock moved forward by at most CATCH_UP_MINUTES, else the current minute alone.
export function minutesToCheck(lastMs, nowMs) {
  const current = Math.floor(nowMs / MINUTE_MS);
  const last = lastMs === null ? current : Math.floor(lastMs / MINUTE_MS);
  const first = current - last > 0 && current - last <= CATCH_UP_MINUTES ? last + 1 : current;
  const minutes = [];
  for (let minute = first; minute < current; minute += 1) minutes.push(new Date(minute * MINUTE_MS));
  minutes.push(new Date(nowMs));
  return minutes;
}

// What the fired set remembers: the minute and the reminder's text. Neither list position nor
// object identity survives edits (a removal shifts positions, a settings save replaces every
// record), so a reminder is recognised by what it says. Two records with the same minute and
// text are the same reminder twice: they fire together and share one entry.
export function firedKey(alarm, key) {
  const content = isRecord(alarm) ? alarm.content : '';
  return key + '\n' + asText(content);
}

// Every reminder active on `date` whose time is that minute and that has not fired in it yet.
// `fired` is a Set of firedKey values for the minute keys of that day.
export function dueAlarms(alarms, date, fired = new Set()) {
  if (!Array.isArray(alarms)) return [];
  const minute = minutesOfDay(date);
  const key = minuteKey(date);
  return alarms.filter(
    (alarm) =>
      alarmActiveToday(alarm, date) &&
      clockMinutes(alarm.time) === minute &&
      !fired.has(firedKey(alarm, key)),
  );
}

// A "once" reminder is switched off after it fires. Another copy of the reminders (the settings
// draft, or a list about to be saved from it) must follow, or saving it would switch the reminder
// back on: this switches off, in place, the first enabled "once" record of `alarms` with the same
// time and content as each fired one. Returns how many records it switched off.
export function switchOffFiredOnce(alarms, firedAlarms) {
  if (!Array.isArray(alarms) || !Array.isArray(firedAlarms)) return 0;
  let count = 0;
  for (const fired of firedAlarms) {
    if (!isRecord(fired) || fired.repeat !== 'once') continue;
    const sameTime = (alarm) => isRecord(alarm) && alarm.repeat === 'once' && alarm.enabled !== false && alarm.time === fired.time;
    // A copy reworded in an unsaved draft is still the reminder that fired.
    const match = alarms.find((alarm) => sameTime(alarm) && alarm.content === fired.content) ?? alarms.find(sameTime);
    if (match) {
      match.enabled = false;
      count += 1;
    }
  }
  return count;
}
