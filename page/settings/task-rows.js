// Mark-up of the task editor: name and target of each task; its id and emoji are not edited here.
import { textRowHtml } from './text-row.js';

const FIELDS = [
  { attr: 'data-tfield', name: 'name', placeholder: '任务名', label: '任务名' },
  { attr: 'data-tfield', name: 'target', placeholder: '目标，如 1页', label: '目标' },
];

// The mark-up of the rows at positions from … to-1, one string a row.
export function taskRowsHtml(tasks, from = 0, to = tasks.length) {
  return tasks.slice(from, to).map((task, at) => textRowHtml(task, from + at, FIELDS, 'task'));
}
