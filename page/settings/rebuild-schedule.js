// After a drag the rows' order on the page becomes the draft schedule's order. The page may show
// only the first rows: the entries not drawn keep their order after those drawn.
import { isRecord } from '../foundation/record-values.js';
import { ensureDraft } from '../records/draft.js';
import { boundIndex } from './bound-entry.js';

// Walks the schedule rows in their order on the page; each row bound to a draft entry copies its
// time and content into it, and the draft's schedule becomes those entries in that order.
export function rebuildScheduleFromDOM(doc = document) {
  const draft = ensureDraft();
  const next = [];
  const placed = new Set();
  for (const row of doc.querySelectorAll('#setSchedule .sched-row')) {
    const index = boundIndex(row);
    if (index === null || index >= draft.schedule.length || placed.has(index)) continue;
    placed.add(index);
    const entry = draft.schedule[index];
    if (isRecord(entry)) {
      for (const field of row.querySelectorAll('[data-sfield]')) entry[field.dataset.sfield] = field.value;
    }
    next.push(entry);
  }
  draft.schedule.forEach((entry, index) => {
    if (!placed.has(index)) next.push(entry);
  });
  draft.schedule = next;
  console.log('rebuildScheduleFromDOM =>', next.length, 'rows');
}
