// The one list of views: each tab's renderer and the header's renderers, registered by start-up.
// Switching tabs and redrawing after a change of records go through it, so no writer keeps a list
// of renderers of its own.
import { afterPaint } from '../frames/after-paint.js';
import { showInTwo } from '../frames/draw-in-two.js';

const views = new Map();
const openers = new Map();
const headerRenderers = [];

// `render()` draws the tab from the records; `open()`, when given, runs instead when the user
// opens the tab and may keep a drawing that still shows what it would draw.
export function registerView(tabId, render, open = render) {
  views.set(tabId, render);
  openers.set(tabId, open);
}

export function registerHeader(render) {
  headerRenderers.push(render);
}

export function tabIds() {
  return [...views.keys()];
}

export function redrawView(tabId) {
  views.get(tabId)?.();
}

export function redrawHeader() {
  for (const render of headerRenderers) render();
}

// The tab on screen, from the document (a panel is shown by its class "active"). Only it is drawn
// after a change: every other tab is drawn anew when it is opened, so a save or an import does
// not pay for views nobody sees.
export function shownTabId() {
  const panel = document.querySelector('.tab-panel.active');
  return panel?.id.startsWith('tab-') ? panel.id.slice(4) : null;
}

// After a change that several views show: the shown view and the header, from the records.
export function redrawAll() {
  const shown = shownTabId();
  if (shown !== null) redrawView(shown);
  redrawHeader();
}

// A tab left goes out of sight at once but keeps its boxes until the next tab is painted: dropping
// the boxes of a long tab costs as much as drawing them, and the frame should not wait for it.
// Screen readers skip it from the start; the focus is on the tab button that was chosen.
const leaving = new Map(); // panel → drops its boxes now

function leave(panel) {
  panel.classList.remove('active');
  const cancel = afterPaint(panel.ownerDocument, () => drop());
  if (!cancel) return;
  panel.classList.add('leaving');
  panel.setAttribute('aria-hidden', 'true');
  const drop = () => {
    cancel();
    leaving.delete(panel);
    panel.classList.remove('leaving');
    panel.removeAttribute('aria-hidden');
  };
  leaving.set(panel, drop);
}

// A tab opened again before its boxes were dropped is simply shown.
function stayed(panel) {
  leaving.get(panel)?.();
}

// Shows the tab and its button, and draws the opened tab (or keeps a drawing still current). The
// buttons form a tab list: only the selected one is in the Tab order, the others are reached with
// the arrow keys.
export function switchTab(id) {
  const panel = document.getElementById('tab-' + id);
  for (const shown of document.querySelectorAll('.tab-panel.active')) {
    if (shown !== panel) leave(shown);
  }
  if (panel) {
    stayed(panel);
    panel.classList.add('active');
  }
  for (const button of document.querySelectorAll('.nav-btn')) {
    const selected = button.dataset.tab === id;
    button.classList.toggle('active', selected);
    button.setAttribute('aria-selected', String(selected));
    button.tabIndex = selected ? 0 : -1;
  }
  openers.get(id)?.();
  if (panel) showInTwo(panel);
}

// Arrow keys (either axis: the bar lies along the bottom, the rail down the side), Home and End
// move to another tab and open it.
const TAB_KEYS = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

function tabAfterKey(button, key) {
  const buttons = [...document.querySelectorAll('.nav-btn')];
  const at = buttons.indexOf(button);
  if (key === 'Home') return buttons[0];
  if (key === 'End') return buttons.at(-1);
  if (!(key in TAB_KEYS)) return null;
  return buttons[(at + TAB_KEYS[key] + buttons.length) % buttons.length];
}

// A click anywhere inside a navigation button opens that button's tab.
export function wireNavigation() {
  document.addEventListener('click', (event) => {
    const button = event.target?.closest?.('.nav-btn');
    if (button) switchTab(button.dataset.tab);
  });
  document.addEventListener('keydown', (event) => {
    const button = event.target?.closest?.('.nav-btn');
    if (!button || event.altKey || event.ctrlKey || event.metaKey) return;
    const next = tabAfterKey(button, event.key);
    if (!next) return;
    event.preventDefault();
    switchTab(next.dataset.tab);
    next.focus();
  });
}
