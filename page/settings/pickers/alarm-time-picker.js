// The reminder time picker: a click in a reminder's read-only time field opens it; confirming
// writes the time into that field as an edit of it. Rows are re-sorted at the next drawing only.
import { escapeHtml } from '../../foundation/escape.js';
import { asText } from '../../foundation/record-values.js';
import { boundIndex, draftEntry } from '../bound-entry.js';
import { alarmTimePanel } from './panels.js';
import { wireFieldPicker, writeOwnerField } from './picker-wiring.js';

const FIELDS = '#setAlarms .alarm-time';
const EMPTY_ALERT = '请选择时间';

function alarmTimePickerHtml(time) {
  return (
    `<div class="tp-row"><label class="tp-field">时间<input type="time" class="at-time" value="${escapeHtml(time)}"></label></div>` +
    '<button type="button" class="btn small green at-ok">确定</button>'
  );
}

const input = () => alarmTimePanel.element.querySelector('.at-time');

function openAlarmTimePicker(field) {
  const owner = boundIndex(field.closest('.alarm-row'));
  const entry = draftEntry('alarms', owner);
  alarmTimePanel.open(field, alarmTimePickerHtml(asText(entry?.time)), owner);
  input().focus();
}

// Returns false when no time was chosen and the picker stays open.
function confirmAlarmTime(doc = document) {
  const time = input().value;
  if (time === '') {
    window.alert(EMPTY_ALERT);
    return false;
  }
  writeOwnerField(alarmTimePanel, alarmField(alarmTimePanel.owner, doc), time, doc);
  return true;
}

const alarmField = (owner, doc = document) =>
  owner === null ? null : doc.querySelector(`#setAlarms .alarm-row[data-idx="${owner}"] .alarm-time`);

export function wireAlarmTimePicker(doc = document) {
  wireFieldPicker(doc, alarmTimePanel, {
    fields: FIELDS,
    ok: '.at-ok',
    open: openAlarmTimePicker,
    confirm: confirmAlarmTime,
    fieldOf: (owner) => alarmField(owner, doc),
  });
}
