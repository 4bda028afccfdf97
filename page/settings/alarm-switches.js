// The reminder rows' switches follow a "once" reminder that fired and was switched off while the
// settings page was open, without rebuilding the rows under the user's hands.
import { ALARMS_SWITCHED_OFF } from '../reminders/alarm-ticker.js';
import { boundIndex, draftEntry } from './bound-entry.js';

function syncAlarmSwitches(doc = document) {
  for (const box of doc.querySelectorAll('#setAlarms input[data-afield="enabled"]')) {
    const entry = draftEntry('alarms', boundIndex(box.closest('.alarm-row')));
    if (entry) box.checked = entry.enabled !== false;
  }
}

export function wireAlarmSwitches(doc = document) {
  doc.addEventListener(ALARMS_SWITCHED_OFF, () => syncAlarmSwitches(doc));
}
