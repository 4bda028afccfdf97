// One editor row of plain fields and a delete button, as the task and milestone editors draw them.
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';

// `fields`: [{ attr, name, type, placeholder, label, style }] — attr is the data attribute naming
// the record's field (data-tfield, data-mfield …), label what a screen reader calls the field;
// `kind` is what the delete button removes.
export function textRowHtml(record, index, fields, kind) {
  const values = isRecord(record) ? record : {};
  const inputs = fields
    .map(
      ({ attr, name, type = 'text', placeholder, label, style }) =>
        `<input type="${type}" ${attr}="${name}" data-idx="${index}" aria-label="${label}"` +
        (style ? ` style="${style}"` : '') +
        (placeholder ? ` placeholder="${placeholder}"` : '') +
        ` value="${escapeHtml(asText(values[name]))}">`,
    )
    .join('');
  return `<div class="set-row">${inputs}<button type="button" class="del" data-del="${kind}" data-idx="${index}" aria-label="删除">✕</button></div>`;
}
