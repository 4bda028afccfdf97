// Clicks of the check tab: ticking a task box, resetting today, and the milestone toggle (whose
// buttons are drawn by both the check tab and the Today view).
import { AppState, saveMember } from '../foundation/app-state.js';
import { todayString } from '../foundation/dates.js';
import { renderCheck, renderTodayCount, renderWeekRecord } from './check-view.js';
import { keyDatePart } from './milestone-key.js';
import { isRecord, readEntry, writeEntry } from './record-fields.js';
import { renderToday } from './today-view.js';

const wired = new WeakSet();

// The map member itself, replaced by an empty map first when it holds something else.
function mapMember(member) {
  if (!isRecord(AppState[member])) AppState[member] = {};
  return AppState[member];
}

export function tickTask(taskId, checked) {
  const check = mapMember('taskCheck');
  const today = todayString();
  if (!isRecord(readEntry(check, today))) writeEntry(check, today, {});
  writeEntry(check[today], taskId, checked);
  saveMember('taskCheck');
}

export function resetToday() {
  const check = mapMember('taskCheck');
  const today = todayString();
  if (Object.hasOwn(check, today)) delete check[today];
  saveMember('taskCheck');
}

// Flips the reached state of the milestone under `key`. A bare-date entry of the same date, left by
// an older form of the data, is dropped.
export function toggleMilestone(key) {
  const done = mapMember('milestoneDone');
  const datePart = keyDatePart(key);
  if (datePart && Object.hasOwn(done, datePart)) delete done[datePart];
  writeEntry(done, key, readEntry(done, key) !== true);
  saveMember('milestoneDone');
}

function onTaskBox(event) {
  const box = event.target;
  if (!box?.matches?.('input[data-task]')) return;
  tickTask(box.getAttribute('data-task'), box.checked);
  box.closest('.task')?.classList.toggle('done', box.checked);
  renderWeekRecord();
  renderTodayCount();
}

function onResetToday(event) {
  if (!event.target?.closest?.('#resetTodayBtn')) return;
  resetToday();
  renderCheck();
}

// Only the clicked element itself counts, and only with a non-empty key.
function onMilestoneButton(event) {
  const key = event.target?.getAttribute?.('data-milestone');
  if (!key) return;
  toggleMilestone(key);
  renderToday();
  renderCheck();
}

export function wireCheckIn(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', onTaskBox);
  doc.addEventListener('click', onResetToday);
  doc.addEventListener('click', onMilestoneButton);
}
