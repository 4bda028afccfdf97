// Mark-up of the short-term milestone editor: due date and name.
import { textRowHtml } from './text-row.js';

const FIELDS = [
  { attr: 'data-mfield', name: 'date', type: 'date', label: '日期', style: 'width:140px' },
  { attr: 'data-mfield', name: 'name', placeholder: '目标名称', label: '目标名称' },
];

// The mark-up of the rows at positions from … to-1, one string a row.
export function milestoneRowsHtml(milestones, from = 0, to = milestones.length) {
  return milestones
    .slice(from, to)
    .map((milestone, at) => textRowHtml(milestone, from + at, FIELDS, 'milestone'));
}
