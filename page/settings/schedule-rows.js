// Mark-up of the schedule editor: one row per draft entry, bound to it by data-idx.
import { categories } from '../foundation/categories.js';
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';
import { dayEmoji, entryDay } from './choice-tables.js';

function categoryButtons(type) {
  return categories
    .map(({ id, color, label }) => {
      const on = id === type;
      const style = on ? `background:${color};border-color:${color};color:#fff;font-weight:600;` : '';
      return (
        `<button type="button" class="cat-pick-btn${on ? ' on' : ''}" data-cat="${escapeHtml(id)}" aria-pressed="${on}" ` +
        `style="${style}">${escapeHtml(label)}</button>`
      );
    })
    .join('');
}

function scheduleRowHtml(entry, index) {
  const record = isRecord(entry) ? entry : {};
  const day = asText(entryDay(record));
  const emoji = asText(record.emoji) || '📌';
  return (
    `<div class="set-row sched-row" data-idx="${index}">` +
    // The handle takes focus, so Alt+↑/↓ on it moves the row without a pointer.
    '<span class="drag" title="按住 ☰ 拖动排序" role="button" tabindex="0" aria-label="排序：按 Alt+↑ 或 Alt+↓ 移动">☰</span>' +
    `<button type="button" class="icon-pick" data-role="icon" title="鼠标移到这里选图标" aria-haspopup="true" aria-label="图标：${escapeHtml(emoji)}">${escapeHtml(emoji)}</button>` +
    `<button type="button" class="day-pick-btn" data-role="day" title="${escapeHtml(day)}" aria-haspopup="true" aria-label="哪天：${escapeHtml(day)}">${dayEmoji(day)}</button>` +
    `<input type="text" class="s-time" data-sfield="time" data-idx="${index}" placeholder="时间" aria-label="时间" value="${escapeHtml(asText(record.time))}">` +
    `<input type="text" class="s-content" data-sfield="content" data-idx="${index}" placeholder="内容" aria-label="内容" value="${escapeHtml(asText(record.content))}">` +
    `<div class="cat-pick" role="group" aria-label="类别">${categoryButtons(asText(record.type))}</div>` +
    `<button type="button" class="del" data-del="sched" data-idx="${index}" aria-label="删除这一项">✕</button>` +
    '</div>'
  );
}

// The mark-up of the rows at positions from … to-1, one string a row.
export function scheduleRowsHtml(schedule, from = 0, to = schedule.length) {
  return schedule.slice(from, to).map((entry, at) => scheduleRowHtml(entry, from + at));
}
