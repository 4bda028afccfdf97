// Whether changes reached storage. Records know no view: whoever registered at start-up (the shell's
// toast) is told once while anything stays unsaved — a change that writes several members, or
// several changes in a row against a full storage, tell once. When every member that failed has
// been stored again, the next failure tells again.
const unsaved = new Set();
const listeners = new Set();
const written = new Set();

// `listener()` is called on the first failed write of a run; returns a function that unregisters.
export function onUnsaved(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// `listener(key, { external })` is called after each write that reached storage, `external` true
// for a change from elsewhere (records/external-change.js) stored here; returns a function that
// unregisters. A failing listener never turns a stored write into a failure.
export function onWritten(listener) {
  written.add(listener);
  return () => written.delete(listener);
}

// Records the outcome of writing `key`.
export function noteWrite(key, stored, { external = false } = {}) {
  if (stored) {
    unsaved.delete(key);
    for (const listener of [...written]) {
      try {
        listener(key, { external });
      } catch (error) {
        console.error(error);
      }
    }
    return;
  }
  const first = unsaved.size === 0;
  unsaved.add(key);
  if (first) for (const listener of listeners) listener();
}

// Forgets earlier failures, as at a fresh page start (tests).
export function resetWriteOutcome() {
  unsaved.clear();
}
