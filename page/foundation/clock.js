// The one source of "now" for the whole page, so tests can set the date and time.
let source = () => Date.now();
// Elapsed time, apart from the wall clock: a clock set back or forward, a time-zone change or a
// suspend moves the wall clock but never stretches or cuts what is measured with this.
let elapsedSource = () => performance.now();

export function nowMs() {
  return source();
}

export function now() {
  return new Date(source());
}

// Milliseconds from an arbitrary origin that only ever move forward.
export function elapsedMs() {
  return elapsedSource();
}

// Tests: setClock(() => fixedMs) or setClock(null) to go back to the real clock.
export function setClock(fn) {
  source = typeof fn === 'function' ? fn : () => Date.now();
}

// Tests: the elapsed-time source, or null for the real one.
export function setElapsedClock(fn) {
  elapsedSource = typeof fn === 'function' ? fn : () => performance.now();
}
