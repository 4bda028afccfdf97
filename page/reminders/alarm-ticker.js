// The once-a-second scheduler (once a minute, at the minute's start, while the window is hidden:
// see paced-ticks.js). It reads the stored reminders on every tick (never the settings draft),
// fires every reminder due in the current minute that has not fired in it yet — and in the
// minutes a forward clock jump or a short suspend skipped — and switches off a "once" reminder
// after it fired.
import { now } from '../foundation/clock.js';
import { formatDate, minuteKey } from '../foundation/dates.js';
import { dueAlarms, firedKey, minutesToCheck, switchOffFiredOnce } from './alarm-rules.js';
import { fireAlarms } from './fire-alarm.js';
import { AppState } from '../records/app-state.js';
import { update } from '../records/write.js';
import { startPacedTicks } from '../frames/paced-ticks.js';

const TICK_MS = 1000;
// Told on the document when fired "once" reminders were switched off.
export const ALARMS_SWITCHED_OFF = 'qingribu:alarms-switched-off';

// Minute-and-reminder entries fired, per local date; page memory only. A few days are kept, so a
// clock set back across midnight does not fire the same day's minute twice.
const firedByDay = new Map();
const KEPT_DAYS = 3;
// Wall time of the last tick, to find the minutes a forward jump or a short suspend skipped.
let lastTickMs = null;

function firedOn(date) {
  let keys = firedByDay.get(date);
  if (!keys) {
    keys = new Set();
    firedByDay.set(date, keys);
    for (const old of [...firedByDay.keys()].sort().slice(0, -KEPT_DAYS)) firedByDay.delete(old);
  }
  return keys;
}

// A fired "once" reminder is switched off in the records and in an open settings draft, so saving
// that draft does not switch it back on.
function switchOffOnce(firedNow) {
  const once = firedNow.filter((alarm) => alarm.repeat === 'once');
  if (once.length === 0) return;
  update('alarms', (alarms) => {
    switchOffFiredOnce(alarms, once);
  });
  // The settings rows show the switch as it now is.
  document.dispatchEvent(new CustomEvent(ALARMS_SWITCHED_OFF));
}

export function tickAlarms() {
  const at = now();
  const minutes = minutesToCheck(lastTickMs, at.getTime());
  lastTickMs = at.getTime();
  const firedNow = [];
  for (const minute of minutes) {
    const fired = firedOn(formatDate(minute));
    const due = dueAlarms(AppState.alarms, minute, fired);
    const key = minuteKey(minute);
    for (const alarm of due) fired.add(firedKey(alarm, key));
    firedNow.push(...due);
  }
  if (firedNow.length === 0) return;
  fireAlarms(firedNow);
  switchOffOnce(firedNow);
}

export function startAlarmTicker() {
  if (window.__alarmTimer) return;
  window.__alarmTimer = startPacedTicks(tickAlarms, { everyMs: TICK_MS, hidden: 'minute' });
}

// Tests only: stop the ticker and forget what fired, as at a fresh page start.
export function resetAlarmTickerForTests() {
  if (globalThis.window?.__alarmTimer) {
    window.__alarmTimer.stop();
    window.__alarmTimer = undefined;
  }
  firedByDay.clear();
  lastTickMs = null;
}
