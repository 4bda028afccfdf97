// Local storage of the app origin: JSON text under fixed keys. Failures never reach the user.

function store() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function loadStored(key, fallback) {
  try {
    const text = store()?.getItem(key);
    if (text === null || text === undefined || text === '') return fallback;
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

export function hasStored(key) {
  try {
    return store()?.getItem(key) != null;
  } catch {
    return false;
  }
}

export function saveStored(key, value) {
  try {
    store()?.setItem(key, JSON.stringify(value));
  } catch {
    // Storage full or unavailable: the page goes on with its in-memory value.
  }
}
