// The bell of each Today schedule row adds a matching reminder, or removes the one that matches.
import { asText, isRecord } from '../foundation/record-values.js';
import { repeatForDay } from '../foundation/day-rules.js';
import { bellTime, matchingReminderIndex } from '../foundation/schedule-math.js';
import { AppState } from '../records/app-state.js';
import { update } from '../records/write.js';
import { showToast } from '../shell/toast.js';
import { redrawView } from '../shell/views.js';

const wired = new WeakSet();
const UNREADABLE_TIME = '这一行的开始时间看不懂（应像 07:30），请先在设置页改好时间';

// Adds the reminder of schedule row `index`, or removes the one matching it, in the records and in
// an open settings draft. Returns "added", "removed", "unreadable" when the row's start is no clock
// time (such a reminder could never fire), or null when the row has no time.
function toggleRowReminder(index) {
  const entry = Number.isInteger(index) && index >= 0 ? AppState.schedule[index] : undefined;
  if (!isRecord(entry) || asText(entry.time).trim() === '') return null;
  const start = bellTime(entry.time);
  const content = asText(entry.content);
  const remove = matchingReminderIndex(AppState.alarms, start, content) >= 0;
  if (!remove && start === null) return 'unreadable';
  update('alarms', (alarms) => {
    if (!remove) {
      alarms.push({ time: start, content, enabled: true, repeat: repeatForDay(entry.day) });
      return;
    }
    const found = matchingReminderIndex(alarms, start, content);
    if (found >= 0) alarms.splice(found, 1);
  });
  return remove ? 'removed' : 'added';
}

function onBell(event) {
  const button = event.target?.closest?.('.add-alarm-btn');
  if (!button) return;
  const raw = button.getAttribute('data-idx');
  const outcome = toggleRowReminder(/^\d+$/.test(raw ?? '') ? Number(raw) : -1);
  if (outcome === null) return;
  if (outcome === 'unreadable') {
    showToast(UNREADABLE_TIME);
    return;
  }
  redrawView('today');
  showToast(outcome === 'removed' ? '已移除该提醒' : '已加入今日提醒');
}

export function wireTodayView(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', onBell);
}
