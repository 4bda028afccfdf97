// The feature tour: the settings tab under a dimming layer, one heading lifted above it, and the
// panel at the bottom. In memory only: the current stop and the one heading lifted.
import { getTextTable } from '../foundation/text-table.js';
import { holdFocus, releaseFocus } from '../shell/modal-focus.js';
import { switchTab } from '../shell/views.js';
import { isLastStop, tourStopView } from './tour-stops.js';

// Above the mask (9999), below the panel (10001).
const LIFTED_Z = '10000';

let currentStop = -1;
let lifted = null;

const byId = (id) => document.getElementById(id);

function putBack() {
  if (!lifted) return;
  lifted.classList.remove('tour-focus');
  lifted.style.position = '';
  lifted.style.zIndex = '';
  lifted = null;
}

// The heading is centred in the part of the window that neither the pinned header nor the panel
// covers, and the page gets room at its end so that even the last heading can rise above the panel.
function reserveRoomForPanel() {
  const root = document.documentElement;
  const header = byId('app-header');
  const pinned = header && ['fixed', 'sticky'].includes(getComputedStyle(header).position);
  root.style.setProperty('--tour-top', `${pinned ? Math.max(0, header.getBoundingClientRect().bottom) : 0}px`);
  root.style.setProperty('--tour-sheet-h', `${byId('tourOverlay')?.offsetHeight ?? 0}px`);
  root.classList.add('tour-running');
}

function releaseRoom() {
  const root = document.documentElement;
  root.classList.remove('tour-running');
  root.style.removeProperty('--tour-top');
  root.style.removeProperty('--tour-sheet-h');
}

function lift(selector) {
  putBack();
  const heading = document.querySelector(selector);
  if (!heading) return;
  // z-index needs a positioned element; an engine without layout computes no position at all.
  const position = getComputedStyle(heading).position;
  if (!position || position === 'static') heading.style.position = 'relative';
  heading.style.zIndex = LIFTED_Z;
  heading.classList.add('tour-focus');
  lifted = heading;
  const still = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
  heading.scrollIntoView?.({ block: 'center', behavior: still ? 'auto' : 'smooth' });
}

function showTourStop(index) {
  currentStop = index;
  const view = tourStopView(index, getTextTable().tour);
  const set = (id, write) => {
    const element = byId(id);
    if (element) write(element);
  };
  set('tourEmoji', (e) => { e.textContent = view.emoji; });
  set('tourTitle', (e) => { e.textContent = view.title; });
  set('tourText', (e) => { e.innerHTML = view.text; });
  set('tourDots', (e) => { e.innerHTML = view.dots; });
  set('tourNext', (e) => { e.textContent = view.nextLabel; });
  byId('tourMask')?.classList.add('show');
  // Measured once the panel holds this stop's text, so the scroll below can leave room for it.
  reserveRoomForPanel();
  lift(view.selector);
}

function hideTour() {
  byId('tourOverlay')?.classList.remove('show');
  // The tour ends on the settings tab: its tab in the tab list is where a keyboard user is.
  releaseFocus(byId('tourOverlay'), document.querySelector('.nav-btn.active'));
  byId('tourMask')?.classList.remove('show');
  putBack();
  releaseRoom();
  currentStop = -1;
}

export function endTour() {
  hideTour();
}

export function startTour() {
  hideTour();
  switchTab('settings');
  // Shown before the first stop is drawn, so its height is known when the heading is scrolled.
  byId('tourOverlay')?.classList.add('show');
  showTourStop(0);
  holdFocus(byId('tourOverlay'), byId('tourNext'), { inert: false });
}

export function nextTourStop() {
  if (currentStop < 0) return;
  if (isLastStop(currentStop)) endTour();
  else showTourStop(currentStop + 1);
}

export function isTourRunning() {
  return currentStop >= 0;
}

// After the window changed size: the panel's height and the header may have changed.
export function refitTour() {
  if (!isTourRunning()) return;
  reserveRoomForPanel();
  lifted?.scrollIntoView?.({ block: 'center', behavior: 'auto' });
}
