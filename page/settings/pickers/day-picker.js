// The day-filter picker of a schedule row: opens when a mouse enters the row's day button or on a
// click of it, stays open after the pointer leaves the button, closes 200 ms after the pointer
// leaves the panel or at a click elsewhere, and sets the row's day.
import { asText } from '../../foundation/record-values.js';
import { boundIndex, draftEntry } from '../bound-entry.js';
import { DAY_CHOICES, entryDay } from '../choice-tables.js';
import { collectSettingsRows } from '../collect-rows.js';
import { redrawSettings, startStructuralEdit } from '../settings-redraw.js';
import { dayPanel } from './panels.js';
import { clickedOption, closeOnClickOutside, closeWhenPanelLeft, onButtonEnter } from './picker-wiring.js';
import { choiceGridHtml } from './choice-grid.js';

const BUTTONS = '#setSchedule .day-pick-btn';

export function dayPickerHtml(current) {
  return choiceGridHtml(DAY_CHOICES, current, 'day-opt', 'data-day');
}

// Rebuilt and placed anew even when it is open already.
export function openDayPicker(button) {
  const owner = boundIndex(button.closest('.sched-row'));
  const entry = draftEntry('schedule', owner);
  dayPanel.open(button, dayPickerHtml(asText(entryDay(entry ?? {}))), owner);
}

export function chooseDay(day, doc = document) {
  startStructuralEdit(doc);
  const entry = draftEntry('schedule', dayPanel.owner);
  if (entry) entry.day = day;
  dayPanel.close();
  redrawSettings(doc);
}

export function wireDayPicker(doc = document) {
  onButtonEnter(doc, BUTTONS, openDayPicker);
  closeWhenPanelLeft(dayPanel);
  doc.addEventListener('click', (event) => {
    const button = event.target?.closest?.(BUTTONS);
    if (button) {
      collectSettingsRows(doc);
      openDayPicker(button);
      return;
    }
    const option = clickedOption(dayPanel, event, '.day-opt[data-day]');
    if (option) chooseDay(option.dataset.day, doc);
  });
  closeOnClickOutside(doc, dayPanel, BUTTONS);
}
