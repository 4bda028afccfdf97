// The repeat picker of a reminder row: opens when a mouse enters the row's repeat button (a click
// does not open it; a tap does, touch having no hover), closes 200 ms after the pointer leaves the
// panel or at a click elsewhere, and sets the reminder's repeat.
import { asText } from '../../foundation/record-values.js';
import { boundIndex, draftEntry } from '../bound-entry.js';
import { REPEAT_CHOICES, repeatChoice } from '../choice-tables.js';
import { redrawSettings, startStructuralEdit } from '../settings-redraw.js';
import { repeatPanel } from './panels.js';
import { clickedOption, closeOnClickOutside, closeWhenPanelLeft, onButtonEnter } from './picker-wiring.js';
import { lastPressWasTouch } from './pointer-kind.js';
import { choiceGridHtml } from './choice-grid.js';

const BUTTONS = '#setAlarms .alarm-repeat-btn';

export function repeatPickerHtml(current) {
  return choiceGridHtml(REPEAT_CHOICES, current, 'alarm-repeat-opt', 'data-arepeat');
}

// Bound to the reminder's stored index, not its displayed position.
export function openRepeatPicker(button) {
  const owner = boundIndex(button.closest('.alarm-row'));
  const entry = draftEntry('alarms', owner);
  repeatPanel.open(button, repeatPickerHtml(repeatChoice(asText(entry?.repeat)).value), owner);
}

export function chooseRepeat(repeat, doc = document) {
  startStructuralEdit(doc);
  const entry = draftEntry('alarms', repeatPanel.owner);
  if (entry) entry.repeat = repeat;
  repeatPanel.close();
  redrawSettings(doc);
}

export function wireRepeatPicker(doc = document) {
  onButtonEnter(doc, BUTTONS, openRepeatPicker);
  closeWhenPanelLeft(repeatPanel);
  doc.addEventListener('click', (event) => {
    const button = event.target?.closest?.(BUTTONS);
    if (button) {
      if (lastPressWasTouch()) openRepeatPicker(button);
      return;
    }
    const option = clickedOption(repeatPanel, event, '.alarm-repeat-opt[data-arepeat]');
    if (option) chooseRepeat(option.dataset.arepeat, doc);
  });
  closeOnClickOutside(doc, repeatPanel, BUTTONS);
}
