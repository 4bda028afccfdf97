// After a drag the rows' order on the page becomes the draft schedule's order.
import { isRecord } from '../foundation/record-values.js';
import { ensureDraft } from '../records/draft.js';
import { boundIndex } from './bound-entry.js';

// Walks the schedule rows in their order on the page; each row bound to a draft entry copies its
// time and content into it, and the draft's schedule becomes those entries in that order.
export function rebuildScheduleFromDOM(doc = document) {
  const draft = ensureDraft();
  const next = [];
  for (const row of doc.querySelectorAll('#setSchedule .sched-row')) {
    const index = boundIndex(row);
    if (index === null || index >= draft.schedule.length) continue;
    const entry = draft.schedule[index];
    if (isRecord(entry)) {
      for (const field of row.querySelectorAll('[data-sfield]')) entry[field.dataset.sfield] = field.value;
    }
    next.push(entry);
  }
  draft.schedule = next;
  console.log('rebuildScheduleFromDOM =>', next.length, 'rows');
}
