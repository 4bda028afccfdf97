// The settings page, rebuilt whole from the draft (taken on first need): profile fields, the five
// editors and the category summary over the draft's schedule, and last the update card's version
// label.
import { categorySummary } from './category-summary.js';
import { isRecord } from '../foundation/record-values.js';
import { ensureDraft, getDraft } from '../records/draft.js';
import { DRAFT_MEMBERS } from '../records/keys.js';
import { revisionOf } from '../records/write.js';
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

export function renderSettingsPage(doc = document) {
  iconPanel.close();
  const draft = ensureDraft();
  if (!isRecord(draft.profile)) draft.profile = {};
  showProfile(draft.profile, doc);
  fill(doc, 'setSchedule', scheduleRowsHtml(listOf(draft.schedule)));
  fill(doc, 'scheduleProp', categorySummary(listOf(draft.schedule)));
  fill(doc, 'setTasks', taskRowsHtml(listOf(draft.tasks)));
  fill(doc, 'setAlarms', alarmRowsHtml(listOf(draft.alarms)));
  fill(doc, 'setMilestones', milestoneRowsHtml(listOf(draft.shortTermMilestones)));
  fill(doc, 'setReadingPlans', readingPlanRowsHtml(listOf(draft.readingPlans)));
  drawn = { doc, draft, revision: draftRevision() };
  // Always the last step of a settings drawing.
  renderVersionLabel();
}

// What the editors were last drawn from. Typed values and picker choices reach the draft from
// the editors themselves, and every structural edit redraws them, so the drawing still shows the
// draft unless another draft was taken or a writer changed one of its members.
let drawn = null;

function draftRevision() {
  let sum = 0;
  for (const member of DRAFT_MEMBERS) sum += revisionOf(member);
  return sum;
}

// Opening the tab: hundreds of editor rows are rebuilt only when the draft they show changed.
export function openSettingsPage(doc = document) {
  const current =
    drawn !== null && drawn.doc === doc && drawn.draft === getDraft() && drawn.revision === draftRevision();
  if (!current) return renderSettingsPage(doc);
  iconPanel.close();
  renderVersionLabel();
}
