// The five tabs: marking the shown panel and its button, and redrawing the tab that opens.
import { getDraft, snapshotDraft } from './app-state.js';
import { viewHooks } from './view-hooks.js';

export const TABS = Object.freeze(['today', 'check', 'timer', 'read', 'settings']);

// Each opened tab is drawn anew from AppState; the timer's display is always current.
const REDRAW = {
  today: () => viewHooks().renderToday(),
  check: () => viewHooks().renderCheck(),
  timer: () => {},
  read: () => viewHooks().renderReadingTab(),
  settings: () => {
    if (!getDraft()) snapshotDraft();
    viewHooks().renderSettingsPage();
  },
};

export function switchTab(id) {
  for (const element of document.querySelectorAll('.tab-panel, .nav-btn')) element.classList.remove('active');
  document.getElementById('tab-' + id)?.classList.add('active');
  for (const button of document.querySelectorAll('.nav-btn')) {
    if (button.dataset.tab === id) button.classList.add('active');
  }
  if (Object.hasOwn(REDRAW, id)) REDRAW[id]();
}

// A click anywhere inside a navigation button opens that button's tab.
export function wireNavigation() {
  document.addEventListener('click', (event) => {
    const button = event.target?.closest?.('.nav-btn');
    if (button) switchTab(button.dataset.tab);
  });
}
