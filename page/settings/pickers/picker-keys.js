// Keyboard use of the floating pickers: keys that open a picker from its button or field, arrow
// keys among a panel's options, and Escape closing the panel with focus back on what opened it.
const STEPS = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

// Enter and Space open a button's picker; a text field keeps Space for typing and opens on Enter
// or Alt+↓ instead.
export function isOpenKey(event, typing = false) {
  if (event.ctrlKey || event.metaKey) return false;
  if (event.key === 'Enter') return !event.altKey;
  if (event.key === 'ArrowDown' && event.altKey) return true;
  return !typing && event.key === ' ' && !event.altKey;
}

// The chosen option, else the first, takes focus.
export function focusOption(panel, option) {
  const element = panel.element;
  (element?.querySelector(`${option}.sel`) ?? element?.querySelector(option))?.focus();
}

// Escape anywhere in the panel calls `onEscape`; with `option` given, the arrow keys, Home and End
// move focus among the options (wrapping around).
export function wirePanelKeys(panel, { option = null, onEscape }) {
  panel.element.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onEscape();
      return;
    }
    if (!option) return;
    const options = [...panel.element.querySelectorAll(option)];
    if (options.length === 0) return;
    const at = options.indexOf(event.target?.closest?.(option));
    let next = null;
    if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = options.length - 1;
    else if (event.key in STEPS) next = at < 0 ? 0 : (at + STEPS[event.key] + options.length) % options.length;
    if (next === null) return;
    event.preventDefault();
    options[next].focus();
  });
}
