// The collect step: typed values of the schedule, task, reminder and reading-plan rows go into the
// draft entries the rows are bound to. It runs before every structural edit and every save, so
// nothing typed is lost when the editors are rebuilt. Milestones are not collected (their edits
// are committed field by field).
import { ensureDraft } from '../records/draft.js';
import { boundIndex, draftEntry } from './bound-entry.js';
import { readingPlanValue } from './field-values.js';
import { readProfileInto } from './profile-fields.js';

// Rows of one editor, each with the draft entry it is bound to (stale rows left out).
function boundRows(doc, selector, member) {
  const out = [];
  for (const row of doc.querySelectorAll(selector)) {
    const entry = draftEntry(member, boundIndex(row));
    if (entry) out.push({ row, entry });
  }
  return out;
}

export function collectSettingsRows(doc = document) {
  readProfileInto(ensureDraft().profile, doc);
  for (const { row, entry } of boundRows(doc, '#setSchedule .sched-row', 'schedule')) {
    for (const field of row.querySelectorAll('[data-sfield]')) entry[field.dataset.sfield] = field.value;
  }
  for (const field of doc.querySelectorAll('#setTasks [data-tfield]')) {
    const entry = draftEntry('tasks', boundIndex(field));
    if (entry) entry[field.dataset.tfield] = field.value;
  }
  for (const { row, entry } of boundRows(doc, '#setAlarms .alarm-row', 'alarms')) {
    for (const field of row.querySelectorAll('[data-afield="time"], [data-afield="content"]')) {
      entry[field.dataset.afield] = field.value;
    }
  }
  for (const { row, entry } of boundRows(doc, '#setReadingPlans .rp-row', 'readingPlans')) {
    for (const field of row.querySelectorAll('[data-rfield]')) {
      entry[field.dataset.rfield] = readingPlanValue(field.dataset.rfield, field.value);
    }
  }
}
