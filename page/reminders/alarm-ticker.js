// The once-a-second scheduler. It reads the stored reminders on every tick (never the settings
// draft), fires every reminder due in the current minute that has not fired in it yet, and
// switches off a "once" reminder after it fired.
import { now } from '../foundation/clock.js';
import { formatDate, minuteKey } from '../foundation/dates.js';
import { dueAlarms, firedKey, switchOffFiredOnce } from './alarm-rules.js';
import { fireAlarms } from './fire-alarm.js';
import { AppState } from '../records/app-state.js';
import { update } from '../records/write.js';

const TICK_MS = 1000;

// Minute-and-reminder entries fired on `date`; page memory only, emptied when the date changes.
const fired = { date: '', keys: new Set() };

// A fired "once" reminder is switched off in the records and in an open settings draft, so saving
// that draft does not switch it back on.
function switchOffOnce(firedNow) {
  const once = firedNow.filter((alarm) => alarm.repeat === 'once');
  if (once.length === 0) return;
  update('alarms', (alarms) => {
    switchOffFiredOnce(alarms, once);
  });
}

export function tickAlarms() {
  const at = now();
  const date = formatDate(at);
  if (date !== fired.date) {
    fired.date = date;
    fired.keys.clear();
  }
  const due = dueAlarms(AppState.alarms, at, fired.keys);
  if (due.length === 0) return;
  const key = minuteKey(at);
  for (const alarm of due) fired.keys.add(firedKey(alarm, key));
  fireAlarms(due);
  switchOffOnce(due);
}

export function startAlarmTicker() {
  if (window.__alarmTimer) return;
  window.__alarmTimer = setInterval(tickAlarms, TICK_MS);
}

// Tests only: stop the ticker and forget what fired, as at a fresh page start.
export function resetAlarmTickerForTests() {
  if (globalThis.window?.__alarmTimer) {
    clearInterval(window.__alarmTimer);
    window.__alarmTimer = undefined;
  }
  fired.date = '';
  fired.keys.clear();
}
