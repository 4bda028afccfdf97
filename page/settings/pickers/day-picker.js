// The day-filter picker of a schedule row: opens when a mouse enters the row's day button or on a
// click of it, stays open after the pointer leaves the button, closes 200 ms after the pointer
// leaves the panel or at a click elsewhere, and sets the row's day.
import { asText } from '../../foundation/record-values.js';
import { DAY_CHOICES, entryDay } from '../choice-tables.js';
import { choiceGridHtml } from './choice-grid.js';
import { choicePicker } from './choice-picker.js';
import { dayPanel } from './panels.js';

function dayPickerHtml(current) {
  return choiceGridHtml(DAY_CHOICES, current, 'day-opt', 'data-day');
}

const dayPicker = choicePicker({
  panel: dayPanel,
  buttons: '#setSchedule .day-pick-btn',
  list: 'schedule',
  row: '.sched-row',
  field: 'day',
  option: '.day-opt[data-day]',
  value: 'day',
  html: (entry) => dayPickerHtml(asText(entryDay(entry))),
  click: 'open',
  collectFirst: true,
});

export const wireDayPicker = dayPicker.wire;
