// Clicks of the check tab: ticking a task box, resetting today, and the milestone toggle (whose
// buttons are drawn by both the check tab and the Today view).
import { todayString } from '../foundation/dates.js';
import { isRecord, readEntry, writeEntry } from '../foundation/record-values.js';
import { AppState } from '../records/app-state.js';
import { update } from '../records/write.js';
import { checkInState, checkInWritten } from './streak-memo.js';
import { redrawAll, redrawView, shownTabId } from '../shell/views.js';
import { renderTodayCount, renderWeekRecord } from './check-view.js';
import { keyDatePart } from './milestone-key.js';

const wired = new WeakSet();

export function tickTask(taskId, checked, today = todayString()) {
  const before = checkInState(AppState.taskCheck, today);
  update('taskCheck', (check) => {
    if (!isRecord(readEntry(check, today))) writeEntry(check, today, {});
    writeEntry(check[today], taskId, checked);
  });
  checkInWritten(before);
}

function resetToday() {
  const today = todayString();
  const before = checkInState(AppState.taskCheck, today);
  update('taskCheck', (check) => {
    if (Object.hasOwn(check, today)) delete check[today];
  });
  checkInWritten(before);
}

// Flips the reached state of the milestone under `key`. A bare-date entry of the same date, left by
// an older form of the data, is dropped.
function toggleMilestone(key) {
  const datePart = keyDatePart(key);
  update('milestoneDone', (done) => {
    if (datePart && Object.hasOwn(done, datePart)) delete done[datePart];
    writeEntry(done, key, readEntry(done, key) !== true);
  });
}

// Only the week record and the count change, so the ticked box itself is not redrawn under the pointer.
function onTaskBox(event) {
  const box = event.target;
  if (!box?.matches?.('input[data-task]')) return;
  const shownDay = box.closest('#taskList')?.dataset.day || todayString();
  tickTask(box.getAttribute('data-task'), box.checked, shownDay);
  if (shownDay !== todayString()) {
    // The list was drawn before midnight: the tick went to its day, and the list moves on.
    redrawView('check');
    return;
  }
  box.closest('.task')?.classList.toggle('done', box.checked);
  renderWeekRecord();
  renderTodayCount();
}

function onResetToday(event) {
  if (!event.target?.closest?.('#resetTodayBtn')) return;
  resetToday();
  redrawView('check');
}

// Only the clicked element itself counts, and only with a non-empty key.
function onMilestoneButton(event) {
  const key = event.target?.getAttribute?.('data-milestone');
  if (!key) return;
  toggleMilestone(key);
  // The shown view and the header; and the view holding the button, should it not be the shown one.
  redrawAll();
  const holder = event.target.closest?.('.tab-panel')?.id ?? '';
  if (holder.startsWith('tab-') && holder.slice(4) !== shownTabId()) redrawView(holder.slice(4));
}

export function wireCheckIn(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', onTaskBox);
  doc.addEventListener('click', onResetToday);
  doc.addEventListener('click', onMilestoneButton);
}
