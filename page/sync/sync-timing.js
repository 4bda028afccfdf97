// When sync runs: at start, shortly after a change (one run for a burst of changes), when the
// folder changed, and every minute in case a change was not told. Nothing runs while stopped.
export const AFTER_CHANGE_MS = 1500;
export const AFTER_FOLDER_MS = 200;
export const FALLBACK_MS = 60000;

// timers: setTimeout, clearTimeout, setInterval, clearInterval and now() (elapsed milliseconds).
export function syncTiming(run, timers) {
  let soon = null;
  let due = Infinity;
  let every = null;
  // A run already due sooner stays: changes in a row never push the run further off.
  const at = (delay) => {
    const when = timers.now() + delay;
    if (soon !== null && due <= when) return;
    if (soon !== null) timers.clearTimeout(soon);
    due = when;
    soon = timers.setTimeout(() => {
      soon = null;
      due = Infinity;
      run();
    }, delay);
  };
  return {
    start() {
      if (every === null) every = timers.setInterval(run, FALLBACK_MS);
      at(0);
    },
    changed: () => every !== null && at(AFTER_CHANGE_MS),
    folderChanged: () => every !== null && at(AFTER_FOLDER_MS),
    stop() {
      if (soon !== null) timers.clearTimeout(soon);
      if (every !== null) timers.clearInterval(every);
      soon = null;
      every = null;
    },
  };
}
