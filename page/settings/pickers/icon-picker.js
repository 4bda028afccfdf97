// The icon picker of a schedule row: opens when a mouse enters the row's icon button (or on a
// click or tap of it, which also closes it again), closes 200 ms after the pointer leaves button
// or panel, and sets the row's emoji from the catalogue.
import { emojiCatalog } from '../../foundation/emoji-catalog.js';
import { escapeHtml } from '../../foundation/escape.js';
import { boundIndex, draftEntry } from '../bound-entry.js';
import { collectSettingsRows } from '../collect-rows.js';
import { redrawSettings, startStructuralEdit } from '../settings-redraw.js';
import { iconPanel } from './panels.js';
import { clickedOption, closeOnClickOutside, closeWhenPanelLeft, onButtonEnter, onButtonLeave } from './picker-wiring.js';
import { lastPressWasTouch } from './pointer-kind.js';

const BUTTONS = '#setSchedule .icon-pick';
// Opened by a tap: with no hover to leave, a tap elsewhere closes it.
let openedByTouch = false;

export function iconPickerHtml() {
  const options = emojiCatalog
    .map(({ e, l }) => `<button type="button" class="icon-opt" data-emoji="${escapeHtml(e)}"><span class="ie">${escapeHtml(e)}</span>${escapeHtml(l)}</button>`)
    .join('');
  return `<div class="icon-float-title">选择图标</div><div class="icon-grid">${options}</div>`;
}

const ownerOf = (button) => boundIndex(button.closest('.sched-row'));

export function openIconPicker(button) {
  iconPanel.open(button, iconPickerHtml(), ownerOf(button));
}

export function toggleIconPicker(button) {
  const owner = ownerOf(button);
  if (iconPanel.isOpenFor(owner)) {
    iconPanel.close();
    return;
  }
  openIconPicker(button);
  openedByTouch = lastPressWasTouch();
}

export function chooseIcon(emoji, doc = document) {
  startStructuralEdit(doc);
  const entry = draftEntry('schedule', iconPanel.owner);
  if (entry) entry.emoji = emoji;
  iconPanel.close();
  redrawSettings(doc);
}

export function wireIconPicker(doc = document) {
  onButtonEnter(doc, BUTTONS, (button) => {
    iconPanel.cancelClose();
    if (iconPanel.isOpenFor(ownerOf(button))) return;
    openIconPicker(button);
    openedByTouch = false;
  });
  onButtonLeave(doc, BUTTONS, () => iconPanel.scheduleClose());
  closeWhenPanelLeft(iconPanel);
  doc.addEventListener('click', (event) => {
    const button = event.target?.closest?.(BUTTONS);
    if (button) {
      collectSettingsRows(doc);
      toggleIconPicker(button);
      return;
    }
    const option = clickedOption(iconPanel, event, '.icon-opt[data-emoji]');
    if (option) chooseIcon(option.dataset.emoji, doc);
  });
  closeOnClickOutside(doc, iconPanel, BUTTONS, () => openedByTouch);
}
