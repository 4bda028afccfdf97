// The one list of views: each tab's renderer and the header's renderers, registered by start-up.
// Switching tabs and redrawing after a change of records go through it, so no writer keeps a list
// of renderers of its own.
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

// Shows the tab and its button, and draws the opened tab (or keeps a drawing still current).
export function switchTab(id) {
  for (const element of document.querySelectorAll('.tab-panel, .nav-btn')) element.classList.remove('active');
  document.getElementById('tab-' + id)?.classList.add('active');
  for (const button of document.querySelectorAll('.nav-btn')) {
    if (button.dataset.tab === id) button.classList.add('active');
  }
  openers.get(id)?.();
}

// A click anywhere inside a navigation button opens that button's tab.
export function wireNavigation() {
  document.addEventListener('click', (event) => {
    const button = event.target?.closest?.('.nav-btn');
    if (button) switchTab(button.dataset.tab);
  });
}

// Tests only: forget every registration.
export function clearViewsForTests() {
  views.clear();
  openers.clear();
  headerRenderers.length = 0;
}
