// Mark-up of the task editor: name and target of each task; its id and emoji are not edited here.
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';

export function taskRowHtml(task, index) {
  const record = isRecord(task) ? task : {};
  return (
    '<div class="set-row">' +
    `<input type="text" data-tfield="name" data-idx="${index}" placeholder="任务名" value="${escapeHtml(asText(record.name))}">` +
    `<input type="text" data-tfield="target" data-idx="${index}" placeholder="目标，如 1页" value="${escapeHtml(asText(record.target))}">` +
    `<button type="button" class="del" data-del="task" data-idx="${index}">✕</button>` +
    '</div>'
  );
}

export function taskRowsHtml(tasks) {
  return tasks.map(taskRowHtml).join('');
}
