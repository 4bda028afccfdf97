// When sync runs: at start, shortly after a change (one run for a burst of changes), when the
// folder changed, and every minute in case a change was not told. Nothing runs while stopped.
// After a failed run it is tried again, soon at first; after three failures in a row never more
// often than once a minute. A refused user name or password pauses it until resumed (the
// credentials were changed, or a run asked for by hand went through).
export const AFTER_CHANGE_MS = 1500;
export const AFTER_FOLDER_MS = 200;
export const FALLBACK_MS = 60000;
// The waits after the first and the second failure in a row; from the third on, FALLBACK_MS at
// the least, whatever asks for a run.
export const RETRY_MS = [5000, 20000];
const THROTTLED_AFTER = 3;

// timers: setTimeout, clearTimeout, setInterval, clearInterval and now() (elapsed milliseconds).
export function syncTiming(run, timers) {
  let soon = null;
  let due = Infinity;
  let every = null;
  let failures = 0;
  let paused = false;
  // No run before this (after three failures in a row, a minute after the last one).
  let earliest = -Infinity;
  // A run already due sooner stays: changes in a row never push the run further off.
  const at = (delay) => {
    if (every === null || paused) return;
    const when = Math.max(timers.now() + delay, earliest);
    if (soon !== null && due <= when) return;
    if (soon !== null) timers.clearTimeout(soon);
    due = when;
    soon = timers.setTimeout(() => {
      soon = null;
      due = Infinity;
      run();
    }, when - timers.now());
  };
  const cancel = () => {
    if (soon !== null) timers.clearTimeout(soon);
    soon = null;
    due = Infinity;
  };
  return {
    start() {
      if (every === null) every = timers.setInterval(() => at(0), FALLBACK_MS);
      at(0);
    },
    changed: () => at(AFTER_CHANGE_MS),
    folderChanged: () => at(AFTER_FOLDER_MS),
    // How a run ended: its status ({ fatal: { code } | null }).
    report(status) {
      const code = status?.fatal?.code ?? null;
      if (code === null) {
        failures = 0;
        paused = false;
        earliest = -Infinity;
        return;
      }
      if (code === 'unauthorized') {
        paused = true;
        cancel();
        return;
      }
      failures += 1;
      if (failures >= THROTTLED_AFTER) earliest = timers.now() + FALLBACK_MS;
      at(RETRY_MS[failures - 1] ?? FALLBACK_MS);
    },
    paused: () => paused,
    // The credentials changed: runs go on at once.
    resume() {
      paused = false;
      failures = 0;
      earliest = -Infinity;
      at(0);
    },
    stop() {
      cancel();
      if (every !== null) timers.clearInterval(every);
      every = null;
      failures = 0;
      paused = false;
      earliest = -Infinity;
    },
  };
}
