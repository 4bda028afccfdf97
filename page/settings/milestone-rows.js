// Mark-up of the short-term milestone editor: due date and name.
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';

export function milestoneRowHtml(milestone, index) {
  const record = isRecord(milestone) ? milestone : {};
  return (
    '<div class="set-row">' +
    `<input type="date" data-mfield="date" data-idx="${index}" style="width:140px" value="${escapeHtml(asText(record.date))}">` +
    `<input type="text" data-mfield="name" data-idx="${index}" placeholder="目标名称" value="${escapeHtml(asText(record.name))}">` +
    `<button type="button" class="del" data-del="milestone" data-idx="${index}">✕</button>` +
    '</div>'
  );
}

export function milestoneRowsHtml(milestones) {
  return milestones.map(milestoneRowHtml).join('');
}
