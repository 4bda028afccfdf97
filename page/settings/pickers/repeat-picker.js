// The repeat picker of a reminder row: opens when a mouse enters the row's repeat button (a click
// does not open it; a tap does, touch having no hover), closes 200 ms after the pointer leaves the
// panel or at a click elsewhere, and sets the reminder's repeat. Bound to the reminder's stored
// index, not its displayed position.
import { asText } from '../../foundation/record-values.js';
import { REPEAT_CHOICES, repeatChoice } from '../choice-tables.js';
import { choiceGridHtml } from './choice-grid.js';
import { choicePicker } from './choice-picker.js';
import { repeatPanel } from './panels.js';

function repeatPickerHtml(current) {
  return choiceGridHtml(REPEAT_CHOICES, current, 'alarm-repeat-opt', 'data-arepeat');
}

const repeatPicker = choicePicker({
  panel: repeatPanel,
  buttons: '#setAlarms .alarm-repeat-btn',
  list: 'alarms',
  row: '.alarm-row',
  field: 'repeat',
  option: '.alarm-repeat-opt[data-arepeat]',
  value: 'arepeat',
  html: (entry) => repeatPickerHtml(repeatChoice(asText(entry.repeat)).value),
  click: 'touch',
});

export const wireRepeatPicker = repeatPicker.wire;
