// The five floating pickers of the settings page.
import { floatingPanel } from './floating-panel.js';

export const iconPanel = floatingPanel('iconFloat', ['icon-float']);
export const dayPanel = floatingPanel('dayFloat', ['icon-float', 'day-float']);
export const timeRangePanel = floatingPanel('timePickFloat', ['icon-float', 'time-pick-float']);
export const alarmTimePanel = floatingPanel('alarmTimeFloat', ['icon-float', 'time-pick-float']);
export const repeatPanel = floatingPanel('alarmRepeatFloat', ['icon-float', 'alarm-repeat-float']);

const PANELS = [iconPanel, dayPanel, timeRangePanel, alarmTimePanel, repeatPanel];

// A reorder, an add or a delete moves rows under the pickers' owners: an open picker would write
// its choice into whatever row now holds its position, so every picker closes.
export function closeAllPickers() {
  for (const panel of PANELS) if (panel.isOpen()) panel.close();
}

// Start-up: every panel appended to the end of the body, hidden.
export function createPickerPanels(doc = document) {
  for (const panel of PANELS) panel.create(doc);
}
