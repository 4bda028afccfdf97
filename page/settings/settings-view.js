// The settings page, drawn from the draft (taken on first need): profile fields, the five
// editors (each a page of rows at a time) and the category summary over the draft's schedule, and
// last the update card's version label.
import { categorySummary } from './category-summary.js';
import { EDITOR_MEMBERS, moreRowsHtml, showMoreRows, shownRowCount } from './editor-pages.js';
import { isRecord } from '../foundation/record-values.js';
import { ensureDraft, getDraft } from '../records/draft.js';
import { DRAFT_MEMBERS } from '../records/keys.js';
import { revisionMemo } from '../records/revision-memo.js';
import { revisionOf } from '../records/write.js';
import { patchRows } from '../frames/patch-rows.js';
import { renderVersionLabel } from '../updates/version-label.js';
import { alarmRowsHtml } from './alarm-rows.js';
import { milestoneRowsHtml } from './milestone-rows.js';
import { iconPanel } from './pickers/panels.js';
import { showProfile } from './profile-fields.js';
import { readingPlanRowsHtml } from './reading-plan-rows.js';
import { scheduleRowsHtml } from './schedule-rows.js';
import { taskRowsHtml } from './task-rows.js';

const listOf = (value) => (Array.isArray(value) ? value : []);

function fill(doc, id, html) {
  const element = doc.getElementById(id);
  if (element) element.innerHTML = html;
}

// Each editor's list element → its rows' mark-up from positions from … to-1.
const ROWS_OF = {
  setSchedule: scheduleRowsHtml,
  setTasks: taskRowsHtml,
  setAlarms: alarmRowsHtml,
  setMilestones: milestoneRowsHtml,
  setReadingPlans: readingPlanRowsHtml,
};

// The rows the editor shows, and "显示更多" when the draft holds more: one mark-up string a row.
function editorRows(draft, listId) {
  const member = EDITOR_MEMBERS[listId];
  const list = listOf(draft[member]);
  const count = shownRowCount(member, list.length);
  const more = moreRowsHtml(member, count, list.length);
  const rows = ROWS_OF[listId](list, 0, count);
  if (more !== '') rows.push(more);
  return rows;
}

// The editor's next page, added below its rows: the rows shown keep what was typed in them.
// Focus goes to the first row added, so the keyboard goes on from there.
export function showMoreOfEditor(listId, doc = document) {
  const member = EDITOR_MEMBERS[listId];
  const element = doc.getElementById(listId);
  if (!member || !element) return;
  const list = listOf(ensureDraft()[member]);
  const from = shownRowCount(member, list.length);
  const to = Math.min(showMoreRows(member), list.length);
  element.querySelector(':scope > [data-editor-more]')?.remove();
  element.insertAdjacentHTML('beforeend', ROWS_OF[listId](list, from, to).join('') + moreRowsHtml(member, to, list.length));
  element.children[from]?.querySelector('input, select, button, [tabindex]')?.focus();
}

export function renderSettingsPage(doc = document) {
  iconPanel.close();
  const draft = ensureDraft();
  if (!isRecord(draft.profile)) draft.profile = {};
  showProfile(draft.profile, doc);
  // An editor whose rows show what they would be drawn with keeps them: after a save, or an edit
  // of another editor, hundreds of fields are not parsed, styled and laid out again.
  for (const listId of Object.keys(ROWS_OF)) {
    const element = doc.getElementById(listId);
    if (element) patchRows(element, editorRows(draft, listId));
  }
  fill(doc, 'scheduleProp', categorySummary(listOf(draft.schedule)));
  editorsDrawn.keep([doc], true);
  draftDrawnOn.set(doc, draft);
  // Always the last step of a settings drawing.
  renderVersionLabel();
}

// What the editors were last drawn from. Typed values and picker choices reach the draft from
// the editors themselves, and every structural edit redraws them, so the drawing still shows the
// draft unless another draft was taken or a writer changed one of its members.
const editorsDrawn = revisionMemo((doc) => [doc, getDraft(), ...DRAFT_MEMBERS.map(revisionOf)]);

// document → the draft its editors were last drawn from
const draftDrawnOn = new WeakMap();

// Whether the editors on `doc` were drawn from the draft there is now, so what their fields hold
// belongs in it.
export function showsDraft(doc = document) {
  return getDraft() !== null && draftDrawnOn.get(doc) === getDraft();
}

// Opening the tab: hundreds of editor rows are rebuilt only when the draft they show changed.
export function openSettingsPage(doc = document) {
  if (!editorsDrawn.isCurrent([doc])) return renderSettingsPage(doc);
  iconPanel.close();
  renderVersionLabel();
}
