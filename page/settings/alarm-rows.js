// Mark-up of the reminder editor. Rows are shown sorted by time but each stays bound to the
// reminder's stored index, so editing or deleting a row reaches the reminder it shows.
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';
import { repeatChoice } from './choice-tables.js';

// Stored indices in display order: by time as text, equal times in list order.
function alarmDisplayOrder(alarms) {
  const timeOf = (index) => (isRecord(alarms[index]) ? asText(alarms[index].time) : '');
  return alarms
    .map((_, index) => index)
    .sort((a, b) => {
      const [x, y] = [timeOf(a), timeOf(b)];
      return x < y ? -1 : x > y ? 1 : 0;
    });
}

function alarmRowHtml(alarm, index) {
  const record = isRecord(alarm) ? alarm : {};
  const repeat = repeatChoice(record.repeat);
  return (
    `<div class="set-row alarm-row" data-idx="${index}">` +
    `<label class="alarm-on" title="启用"><input type="checkbox" data-afield="enabled" data-idx="${index}" aria-label="启用"${record.enabled === false ? '' : ' checked'}></label>` +
    `<input type="text" class="alarm-content" data-afield="content" placeholder="提醒内容" aria-label="提醒内容" value="${escapeHtml(asText(record.content))}">` +
    `<input type="text" class="alarm-time" data-afield="time" placeholder="时间" aria-label="时间" aria-haspopup="true" readonly value="${escapeHtml(asText(record.time))}">` +
    `<button type="button" class="alarm-repeat-btn" data-role="arepeat" data-idx="${index}" title="${escapeHtml(repeat.label)}" aria-haspopup="true" aria-label="重复：${escapeHtml(repeat.label)}">${repeat.emoji}</button>` +
    `<button type="button" class="del" data-del="alarm" data-idx="${index}" aria-label="删除这个提醒">✕</button>` +
    '</div>'
  );
}

// The mark-up of the rows at display positions from … to-1, one string a row.
export function alarmRowsHtml(alarms, from = 0, to = alarms.length) {
  return alarmDisplayOrder(alarms)
    .slice(from, to)
    .map((index) => alarmRowHtml(alarms[index], index));
}
