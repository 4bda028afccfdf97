// The time-range picker of a schedule row: a click in the row's time field opens it with the
// range split into start and end; confirming writes the range into the field as an edit of it.
import { escapeHtml } from '../../foundation/escape.js';
import { asText } from '../../foundation/record-values.js';
import { boundIndex, draftEntry } from '../bound-entry.js';
import { timeRangePanel } from './panels.js';
import { wireFieldPicker, writeOwnerField } from './picker-wiring.js';
import { joinRange, splitRange } from '../../foundation/dates.js';

const FIELDS = '#setSchedule .s-time';
// An end before the start runs past midnight (a bedtime slot); only an empty slot is refused.
const ORDER_ALERT = '结束时间不能等于开始时间';

function timeRangePickerHtml({ start, end }) {
  return (
    '<div class="tp-row">' +
    `<label class="tp-field">开始<input type="time" class="tp-start" value="${escapeHtml(start)}"></label>` +
    `<label class="tp-field">结束<input type="time" class="tp-end" value="${escapeHtml(end)}"></label>` +
    '</div><button type="button" class="btn small tp-ok">确定</button>'
  );
}

function inputs() {
  const panel = timeRangePanel.element;
  return { start: panel.querySelector('.tp-start'), end: panel.querySelector('.tp-end') };
}

function openTimeRangePicker(field) {
  const owner = boundIndex(field);
  const entry = draftEntry('schedule', owner);
  timeRangePanel.open(field, timeRangePickerHtml(splitRange(asText(entry?.time))), owner);
  inputs().start.focus();
}

// Returns false when the range was refused and the picker stays open.
function confirmTimeRange(doc = document) {
  const { start, end } = inputs();
  const time = joinRange(start.value, end.value);
  if (time === null) {
    window.alert(ORDER_ALERT);
    return false;
  }
  writeOwnerField(timeRangePanel, rangeField(timeRangePanel.owner, doc), time, doc);
  return true;
}

const rangeField = (owner, doc = document) => (owner === null ? null : doc.querySelector(`${FIELDS}[data-idx="${owner}"]`));

export function wireTimeRangePicker(doc = document) {
  wireFieldPicker(doc, timeRangePanel, {
    fields: FIELDS,
    ok: '.tp-ok',
    open: openTimeRangePicker,
    confirm: confirmTimeRange,
    fieldOf: (owner) => rangeField(owner, doc),
    // The field takes typing: Space types, Enter or Alt+↓ opens.
    typing: true,
    inside: `${FIELDS}, .time-pick-float`,
  });
}
