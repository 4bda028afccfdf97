// Start-up wiring of the settings page: the five picker panels appended to the body, then one
// delegated listener per concern on the document, so rebuilt rows need no wiring of their own.
import { onExternalChange } from '../records/external-change.js';
import { DRAFT_MEMBERS } from '../records/keys.js';
import { wireAlarmSwitches } from './alarm-switches.js';
import { collectShownDraft } from './unsaved-edits.js';
import { wireFieldChanges } from './field-changes.js';
import { wireAlarmTimePicker } from './pickers/alarm-time-picker.js';
import { wireDayPicker } from './pickers/day-picker.js';
import { wireIconPicker } from './pickers/icon-picker.js';
import { closeAllPickers, createPickerPanels } from './pickers/panels.js';
import { wirePointerKind } from './pickers/pointer-kind.js';
import { wireRepeatPicker } from './pickers/repeat-picker.js';
import { wireTimeRangePicker } from './pickers/time-range-picker.js';
import { wireRowDrag } from './row-drag.js';
import { wireSettingsActions } from './settings-actions.js';
import { wireSettingsSave } from './settings-save.js';

const wired = new WeakSet();

export function wireSettingsPage(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  createPickerPanels(doc);
  wirePointerKind(doc);
  wireFieldChanges(doc);
  wireSettingsActions(doc);
  wireSettingsSave(doc);
  wireIconPicker(doc);
  wireDayPicker(doc);
  wireTimeRangePicker(doc);
  wireAlarmTimePicker(doc);
  wireRepeatPicker(doc);
  wireRowDrag(doc);
  wireAlarmSwitches(doc);
  // Before the records change from elsewhere, what was typed goes into the draft, so the draft
  // brought up to date keeps it; an open picker closes, as its row may move.
  onExternalChange({
    before: (members) => {
      collectShownDraft(doc);
      if (members.some((member) => DRAFT_MEMBERS.includes(member))) closeAllPickers();
    },
  });
}
