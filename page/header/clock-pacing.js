// In the desktop window every drawn frame has a fixed cost, whatever it changes. While the focus
// timer runs, its tick also writes the header clock and the clock's own tick stands aside, so
// the two changes of a second are drawn in one frame rather than two.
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
