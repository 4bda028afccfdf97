// The one source of "now" for the whole page, so tests can set the date and time.
let source = () => Date.now();

export function nowMs() {
  return source();
}

export function now() {
  return new Date(source());
}

// Tests: setClock(() => fixedMs) or setClock(null) to go back to the real clock.
export function setClock(fn) {
  source = typeof fn === 'function' ? fn : () => Date.now();
}
