// The bell of each Today schedule row adds a matching reminder, or removes the one that matches.
import { AppState, getDraft, saveMember } from '../foundation/app-state.js';
import { showToast } from '../foundation/toast.js';
import { renderTodayAlarms } from '../reminders/alarms-card.js';
import { asText, isRecord } from './record-fields.js';
import { matchingReminderIndex, repeatForDay, slotStart } from './schedule-math.js';
import { renderToday } from './today-view.js';

const wired = new WeakSet();

// Adds or removes the reminder of schedule row `index`; returns "added", "removed" or null.
export function toggleRowReminder(index) {
  const schedule = Array.isArray(AppState.schedule) ? AppState.schedule : [];
  const entry = Number.isInteger(index) && index >= 0 ? schedule[index] : undefined;
  if (!isRecord(entry) || asText(entry.time).trim() === '') return null;
  if (!Array.isArray(AppState.alarms)) AppState.alarms = [];
  const start = slotStart(entry.time);
  const content = asText(entry.content);
  const draft = getDraft();
  const draftAlarms = draft && Array.isArray(draft.alarms) ? draft.alarms : null;
  const found = matchingReminderIndex(AppState.alarms, start, content);
  if (found >= 0) {
    AppState.alarms.splice(found, 1);
    const inDraft = draftAlarms ? matchingReminderIndex(draftAlarms, start, content) : -1;
    if (inDraft >= 0) draftAlarms.splice(inDraft, 1);
  } else {
    const reminder = () => ({ time: start, content, enabled: true, repeat: repeatForDay(entry.day) });
    AppState.alarms.push(reminder());
    if (draftAlarms) draftAlarms.push(reminder());
  }
  saveMember('alarms');
  renderTodayAlarms();
  renderToday();
  const outcome = found >= 0 ? 'removed' : 'added';
  showToast(outcome === 'removed' ? '已移除该提醒' : '已加入今日提醒');
  return outcome;
}

export function wireTodayView(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', (event) => {
    const button = event.target?.closest?.('.add-alarm-btn');
    if (!button) return;
    const raw = button.getAttribute('data-idx');
    toggleRowReminder(/^\d+$/.test(raw ?? '') ? Number(raw) : -1);
  });
}
