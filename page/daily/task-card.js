// The inside of a task row, shared by the Today overview and the check tab (which puts a box first).
import { escapeHtml } from '../foundation/escape.js';
import { asText } from '../foundation/record-values.js';

export function taskCard(task, checkbox = '') {
  return (
    `${checkbox}<span class="emoji">${escapeHtml(asText(task.emoji) || '✅')}</span>` +
    `<span class="info"><div class="name">${escapeHtml(asText(task.name))}</div>` +
    `<div class="target">目标：${escapeHtml(asText(task.target))}</div></span>`
  );
}
