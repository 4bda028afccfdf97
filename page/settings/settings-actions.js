// Add, delete and category choice in the editors: each collects what was typed, changes the
// draft's list and rebuilds the page from the draft. "显示更多" adds an editor's next page.
import { nowMs } from '../foundation/clock.js';
import { todayString } from '../foundation/dates.js';
import { ensureDraft } from '../records/draft.js';
import { boundIndex, draftEntry } from './bound-entry.js';
import { revealRow } from './editor-pages.js';
import { redrawSettings, startStructuralEdit } from './settings-redraw.js';
import { showMoreOfEditor } from './settings-view.js';

// "t" or "book" and the time in milliseconds; bumped past an id the list already holds (two adds
// within one millisecond, or a clock set back), since ids key check marks and log entries.
function clockId(prefix, list) {
  const taken = new Set(list.map((entry) => entry?.id));
  let ms = nowMs();
  while (taken.has(prefix + ms)) ms += 1;
  return prefix + ms;
}

const NEW_ENTRIES = {
  addScheduleRow: { member: 'schedule', make: () => ({ time: '', content: '', emoji: '📌', type: '', day: '每天' }) },
  addTaskRow: { member: 'tasks', make: (list) => ({ id: clockId('t', list), name: '', target: '', emoji: '✅' }) },
  addMilestoneRow: { member: 'shortTermMilestones', make: () => ({ date: todayString(), name: '新里程碑' }) },
  addReadingPlanRow: {
    member: 'readingPlans',
    make: (list) => ({ id: clockId('book', list), name: '', mode: 'pages', startDate: todayString() }),
  },
};

const DELETE_MEMBERS = {
  sched: 'schedule',
  task: 'tasks',
  alarm: 'alarms',
  milestone: 'shortTermMilestones',
  readingplan: 'readingPlans',
};

function addRow(buttonId, doc = document) {
  const kind = NEW_ENTRIES[buttonId];
  if (!kind) return;
  startStructuralEdit(doc);
  const list = ensureDraft()[kind.member];
  list.push(kind.make(list));
  // The new row is the last: its editor shows every row down to it.
  revealRow(kind.member, list.length - 1);
  redrawSettings(doc);
}

// Deletes the entry at the stored index (for reminders not the displayed position); a stale index
// deletes nothing. No confirmation is asked.
function deleteRow(kind, index, doc = document) {
  const member = DELETE_MEMBERS[kind];
  if (!member) return;
  startStructuralEdit(doc);
  const list = ensureDraft()[member];
  if (index !== null && index < list.length) list.splice(index, 1);
  redrawSettings(doc);
}

function chooseCategory(index, category, doc = document) {
  startStructuralEdit(doc);
  const entry = draftEntry('schedule', index);
  if (entry) entry.type = category;
  redrawSettings(doc);
}

function onClick(event) {
  const doc = event.currentTarget;
  const target = event.target;
  const add = target?.closest?.('#addScheduleRow, #addTaskRow, #addMilestoneRow, #addReadingPlanRow');
  if (add) {
    addRow(add.id, doc);
    return;
  }
  const more = target?.closest?.('#tab-settings [data-editor-more]');
  if (more) {
    showMoreOfEditor(more.parentElement.id, doc);
    return;
  }
  const del = target?.closest?.('#tab-settings .del[data-del]');
  if (del) {
    deleteRow(del.dataset.del, boundIndex(del), doc);
    return;
  }
  const category = target?.closest?.('#setSchedule .cat-pick-btn');
  if (category) chooseCategory(boundIndex(category.closest('.sched-row')), category.dataset.cat ?? '', doc);
}

export function wireSettingsActions(doc = document) {
  doc.addEventListener('click', onClick);
}
