// The choice pickers of the settings rows (day, repeat, icon) share one shape: a button in a row of
// a draft list opens a panel of options bound to that row's entry, and an option sets one field of
// the entry, closes the panel and redraws. What differs is said in the description:
//   panel, buttons (selector), list and row (selector) of the owner entry, field it sets,
//   option (selector) and value (dataset key) of the options, html(entry) of the panel,
//   click: 'open' (a click opens), 'touch' (only a tap opens: a mouse opens by hovering) or
//   'toggle' (a click or tap opens, or closes when open for the same row),
//   collectFirst: typed row fields reach the draft before the panel reads it,
//   hoverCloses: leaving the button, not only the panel, starts the closing delay.
// From the keyboard every one of them works alike: Enter or Space on the button opens the panel
// with focus on the current option, the arrow keys move, Enter chooses, Escape closes; focus then
// returns to the row's button.
import { boundIndex, draftEntry } from '../bound-entry.js';
import { collectSettingsRows } from '../collect-rows.js';
import { redrawSettings, startStructuralEdit } from '../settings-redraw.js';
import { clickedOption, closeOnClickOutside, closeWhenPanelLeft, onButtonEnter, onButtonLeave } from './picker-wiring.js';
import { focusOption, isOpenKey, wirePanelKeys } from './picker-keys.js';
import { lastPressWasTouch } from './pointer-kind.js';

export function choicePicker({ panel, buttons, list, row, field, option, value, html, click, collectFirst = false, hoverCloses = false }) {
  // Opened by a tap: with no hover to leave, a tap elsewhere closes it.
  let openedByTouch = false;
  const ownerOf = (button) => boundIndex(button.closest(row));

  // Rebuilt and placed anew even when it is open already.
  function open(button) {
    const owner = ownerOf(button);
    panel.open(button, html(draftEntry(list, owner) ?? {}), owner);
  }

  // The button of the row bound to `owner`, found anew: a redraw replaces the rows.
  function buttonOf(owner, doc) {
    return [...doc.querySelectorAll(buttons)].find((button) => ownerOf(button) === owner) ?? null;
  }

  function choose(chosen, doc = document) {
    startStructuralEdit(doc);
    const owner = panel.owner;
    const hadFocus = panel.contains(doc.activeElement);
    const entry = draftEntry(list, owner);
    if (entry) entry[field] = chosen;
    panel.close();
    redrawSettings(doc);
    if (hadFocus) buttonOf(owner, doc)?.focus();
  }

  function closeToButton(doc) {
    const owner = panel.owner;
    panel.close();
    if (owner !== null) buttonOf(owner, doc)?.focus();
  }

  function onButtonKey(event, doc) {
    const button = event.target?.closest?.(buttons);
    if (!button || !isOpenKey(event)) return;
    // Taken before the browser turns the key into a click, which would toggle or do nothing.
    event.preventDefault();
    if (collectFirst) collectSettingsRows(doc);
    open(button);
    openedByTouch = false;
    focusOption(panel, option);
  }

  function onButtonClick(button, doc) {
    if (collectFirst) collectSettingsRows(doc);
    if (click === 'touch') {
      if (lastPressWasTouch()) open(button);
    } else if (click === 'toggle' && panel.isOpenFor(ownerOf(button))) {
      panel.close();
    } else {
      open(button);
      openedByTouch = lastPressWasTouch();
    }
  }

  function wire(doc = document) {
    onButtonEnter(doc, buttons, (button) => {
      panel.cancelClose();
      if (click === 'toggle' && panel.isOpenFor(ownerOf(button))) return;
      open(button);
      openedByTouch = false;
    });
    if (hoverCloses) onButtonLeave(doc, buttons, () => panel.scheduleClose());
    closeWhenPanelLeft(panel);
    doc.addEventListener('click', (event) => {
      const button = event.target?.closest?.(buttons);
      if (button) {
        onButtonClick(button, doc);
        return;
      }
      const picked = clickedOption(panel, event, option);
      if (picked) choose(picked.dataset[value], doc);
    });
    closeOnClickOutside(doc, panel, buttons, () => click !== 'toggle' || openedByTouch);
    doc.addEventListener('keydown', (event) => onButtonKey(event, doc));
    wirePanelKeys(panel, { option, onEscape: () => closeToButton(doc) });
  }

  return { open, choose, wire };
}
