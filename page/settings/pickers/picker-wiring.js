// Open and close rules the pickers share: a mouse or pen entering a button, the pointer leaving a
// panel (closed 200 ms later unless it comes back), and a click outside closing a picker.
import { applyFieldChange } from '../field-changes.js';
import { isOpenKey, wirePanelKeys } from './picker-keys.js';
import { isHoverPointer } from './pointer-kind.js';

// `onEnter(button)` when a hovering pointer enters a button matching `selector`.
export function onButtonEnter(doc, selector, onEnter) {
  doc.addEventListener('pointerover', (event) => {
    if (!isHoverPointer(event)) return;
    const button = event.target?.closest?.(selector);
    if (button && !button.contains(event.relatedTarget)) onEnter(button);
  });
}

export function onButtonLeave(doc, selector, onLeave) {
  doc.addEventListener('pointerout', (event) => {
    if (!isHoverPointer(event)) return;
    const button = event.target?.closest?.(selector);
    if (button && !button.contains(event.relatedTarget)) onLeave(button);
  });
}

// Entering the panel keeps it open; leaving it closes it after the delay.
export function closeWhenPanelLeft(panel) {
  const element = panel.element;
  element.addEventListener('pointerenter', () => panel.cancelClose());
  element.addEventListener('pointerleave', (event) => {
    if (isHoverPointer(event) && panel.isOpen()) panel.scheduleClose();
  });
}

// A click anywhere but in the panel or on an element matching `inside` closes the open picker.
export function closeOnClickOutside(doc, panel, inside, when = () => true) {
  doc.addEventListener('click', (event) => {
    if (!panel.isOpen() || !when()) return;
    const target = event.target;
    if (panel.contains(target) || target?.closest?.(inside)) return;
    panel.close();
  });
}

// The time pickers: a click in one of `fields` opens the picker for it, a click on the panel's
// `ok` button confirms, and a click anywhere but `inside` or the panel closes it. Keyboard: the
// open keys in a field open it (Space too unless the field takes typing), Enter in the panel
// confirms, Escape closes; focus goes back to the owner's field (`fieldOf(owner)`) whether the
// picker was confirmed by Enter, by its button or closed by Escape.
export function wireFieldPicker(doc, panel, { fields, ok, open, confirm, fieldOf, typing = false, inside = fields }) {
  // The panel's button (or input) that had focus is hidden once it closes: without this the
  // next Tab would start again from the top of the page.
  const confirmAndReturn = () => {
    const field = fieldOf(panel.owner);
    if (confirm(doc)) field?.focus();
  };
  doc.addEventListener('click', (event) => {
    const field = event.target?.closest?.(fields);
    if (field) {
      open(field);
      return;
    }
    if (panel.contains(event.target) && event.target.closest(ok)) confirmAndReturn();
  });
  closeOnClickOutside(doc, panel, inside);
  doc.addEventListener('keydown', (event) => {
    const field = event.target?.closest?.(fields);
    if (!field || !isOpenKey(event, typing)) return;
    event.preventDefault();
    open(field);
  });
  wirePanelKeys(panel, {
    onEscape: () => {
      const field = fieldOf(panel.owner);
      panel.close();
      field?.focus();
    },
  });
  panel.element.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || !event.target?.matches?.('input')) return;
    event.preventDefault();
    confirmAndReturn();
  });
}

// A confirmed value goes into the owner's field (when it still exists) as an edit of it, and the
// picker closes.
export function writeOwnerField(panel, field, value, doc) {
  if (field) {
    field.value = value;
    applyFieldChange(field, doc);
  }
  panel.close();
}

// The option of a panel that was clicked, or null.
export function clickedOption(panel, event, selector) {
  if (!panel.contains(event.target)) return null;
  return event.target.closest?.(selector) ?? null;
}
