// How the header clock ticks, and why. It is written once a second (date-badge.js tickClock,
// which replaces only the clock's own text, see frames/write-text.js), and in a hidden window
// not at all: nobody sees it there, and it ticks again, at once, when the window is shown (the
// pacing is frames/paced-ticks.js). In the desktop window every drawn frame has a fixed cost,
// whatever it changes: while the focus timer runs, its tick also writes the clock and the clock's
// own tick stands aside, so the two changes of a second are drawn in one frame rather than two.
import { startPacedTicks } from '../frames/paced-ticks.js';
import { tickClock } from './date-badge.js';

const CLOCK_TICK_MS = 1000;

let writeClock = () => {};
let timerLeads = false;

// Start-up: what writes the clock.
export function setClockWriter(write) {
  writeClock = write;
}

// The clock's own once-a-second tick.
export function ownClockTick() {
  if (!timerLeads) writeClock();
}

// The running timer's tick: the clock with it, while the window is seen.
export function clockWithTimerTick(doc = document) {
  if (timerLeads && !doc.hidden) writeClock();
}

export function timerLeadsClock(leads) {
  timerLeads = leads;
}

// Start-up: the clock's own tick, after the first drawing.
export function startHeaderClock() {
  setClockWriter(tickClock);
  startPacedTicks(ownClockTick, { everyMs: CLOCK_TICK_MS, hidden: 'never' });
}
