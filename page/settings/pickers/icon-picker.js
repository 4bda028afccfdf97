// The icon picker of a schedule row: opens when a mouse enters the row's icon button (or on a
// click or tap of it, which also closes it again), closes 200 ms after the pointer leaves button
// or panel, and sets the row's emoji from the catalogue.
import { emojiCatalog } from '../../foundation/emoji-catalog.js';
import { escapeHtml } from '../../foundation/escape.js';
import { choicePicker } from './choice-picker.js';
import { iconPanel } from './panels.js';

function iconPickerHtml() {
  const options = emojiCatalog
    .map(({ e, l }) => `<button type="button" class="icon-opt" data-emoji="${escapeHtml(e)}"><span class="ie">${escapeHtml(e)}</span>${escapeHtml(l)}</button>`)
    .join('');
  return `<div class="icon-float-title">选择图标</div><div class="icon-grid">${options}</div>`;
}

const iconPicker = choicePicker({
  panel: iconPanel,
  buttons: '#setSchedule .icon-pick',
  list: 'schedule',
  row: '.sched-row',
  field: 'emoji',
  option: '.icon-opt[data-emoji]',
  value: 'emoji',
  html: iconPickerHtml,
  click: 'toggle',
  collectFirst: true,
  hoverCloses: true,
});

export const wireIconPicker = iconPicker.wire;
