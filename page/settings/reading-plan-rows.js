// Mark-up of the reading-plan editor. A plan's finishDate has no field; a plan that finished by
// itself shows its total negated.
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';

const MODES = [
  { value: 'pages', label: '页' },
  { value: 'chapters', label: '章回' },
  { value: 'time', label: '分钟' },
];

// 0 or absent shows as an empty field.
function amountText(value) {
  return value ? asText(value) : '';
}

function modeOptions(mode) {
  return MODES.map(({ value, label }) => `<option value="${value}"${value === mode ? ' selected' : ''}>${label}</option>`).join('');
}

function readingPlanRowHtml(plan, index) {
  const record = isRecord(plan) ? plan : {};
  const amount = (field, placeholder) =>
    `<input type="text" inputmode="numeric" class="rp-num" data-rfield="${field}" placeholder="${placeholder}" aria-label="${placeholder}" value="${escapeHtml(amountText(record[field]))}">`;
  return (
    `<div class="rp-row" data-idx="${index}">` +
    `<input type="text" class="rp-name" data-rfield="name" placeholder="书名" aria-label="书名" value="${escapeHtml(asText(record.name))}">` +
    `<select class="rp-mode" data-rfield="mode" aria-label="计量方式">${modeOptions(record.mode)}</select>` +
    amount('daily', '日量（如：30）') +
    amount('total', '总量（如：300）') +
    '<span class="rp-date-label"><span class="rp-ic">🚩</span>起始日</span>' +
    `<input type="date" class="rp-date" data-rfield="startDate" aria-label="起始日" value="${escapeHtml(asText(record.startDate))}">` +
    `<button type="button" class="del" data-del="readingplan" data-idx="${index}" aria-label="删除这本书">✕</button>` +
    '</div>'
  );
}

// The mark-up of the rows at positions from … to-1, one string a row.
export function readingPlanRowsHtml(plans, from = 0, to = plans.length) {
  return plans.slice(from, to).map((plan, at) => readingPlanRowHtml(plan, from + at));
}
