// A committed edit of an editor field (its change event) goes straight into the draft entry the
// field is bound to, without rebuilding the editors.
import { categorySummary } from './category-summary.js';
import { renderCategoryBadges } from '../header/category-badges.js';
import { ensureDraft } from '../records/draft.js';
import { boundIndex, draftEntry } from './bound-entry.js';
import { collectSettingsRows } from './collect-rows.js';
import { readingPlanValue } from './field-values.js';
import { readProfileInto } from './profile-fields.js';
import { redrawHeader } from '../shell/views.js';

// The schedule's shares in the header and in the editor's summary follow a changed time.
function refreshScheduleShares(doc) {
  renderCategoryBadges();
  const summary = doc.getElementById('scheduleProp');
  if (summary) summary.innerHTML = categorySummary(ensureDraft().schedule);
}

const rowIndex = (field) => boundIndex(field.closest('.alarm-row, .rp-row'));

// Returns true when the field belongs to an editor (whether or not its entry still exists).
export function applyFieldChange(field, doc = document) {
  const { sfield, tfield, afield, mfield, rfield } = field.dataset;
  if (sfield) {
    const entry = draftEntry('schedule', boundIndex(field));
    if (entry) entry[sfield] = field.value;
    refreshScheduleShares(doc);
  } else if (tfield) {
    const entry = draftEntry('tasks', boundIndex(field));
    if (entry) entry[tfield] = field.value;
  } else if (afield) {
    const entry = draftEntry('alarms', rowIndex(field));
    if (entry) entry[afield] = afield === 'enabled' ? field.checked : field.value;
  } else if (mfield) {
    collectSettingsRows(doc);
    const entry = draftEntry('shortTermMilestones', boundIndex(field));
    if (entry) entry[mfield] = field.value;
  } else if (rfield) {
    // Reading plans too, so a committed edit is not shown older after leaving the tab.
    const entry = draftEntry('readingPlans', rowIndex(field));
    if (entry) entry[rfield] = readingPlanValue(rfield, field.value);
  } else if (field.dataset.pf) {
    // The profile is an edit like any other: it lives in the draft until a save stores it.
    readProfileInto(ensureDraft().profile, doc);
    redrawHeader();
  } else {
    return false;
  }
  return true;
}

const EDITORS = '#setSchedule, #setTasks, #setAlarms, #setMilestones, #setReadingPlans';
const PROFILE_FIELDS = '#tab-settings [data-pf]';

export function wireFieldChanges(doc = document) {
  doc.addEventListener('change', (event) => {
    const field = event.target;
    if (field?.closest?.(EDITORS) || field?.matches?.(PROFILE_FIELDS)) applyFieldChange(field, doc);
  });
}
