// One milestone line as the check tab and the Today view draw it: date, name and what follows.
import { escapeHtml } from '../foundation/escape.js';
import { asText } from '../foundation/record-values.js';
import { milestoneKey } from './milestone-key.js';
import { LIST_ITEM } from '../shell/list-role.js';

// The toggle button; its data-milestone is the key the toggle handler reads. Its name for a
// screen reader says which milestone, as the row beside it does on screen.
export function milestoneButton(milestone, done, doneLabel) {
  const label = done ? doneLabel : '标记达成';
  return (
    `<button type="button" class="btn small${done ? ' soft' : ''}" data-milestone="${escapeHtml(milestoneKey(milestone))}" ` +
    `aria-label="${escapeHtml(`${label}：${asText(milestone.name)}`)}" style="padding:5px 10px">${label}</button>`
  );
}

// `mark` is fixed mark-up put before the name; `action` is the mark-up after it.
export function milestoneRow(milestone, action, mark = '') {
  return (
    `<div class="milestone" ${LIST_ITEM}><span class="m-date">${escapeHtml(asText(milestone.date).slice(5))}</span>` +
    `<span class="m-name">${mark}${escapeHtml(asText(milestone.name))}</span>${action}</div>`
  );
}
