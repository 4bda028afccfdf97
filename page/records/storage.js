// Local storage of the app origin: JSON text under fixed keys. Ordinary reads and writes never
// report failures to the user; the reporting variants below serve writes that must all succeed.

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

// The text stored under `key`, or null when there is none. A storage that cannot be read throws.
export function readStoredText(key) {
  return requiredStore().getItem(key);
}

// Like saveStored, but a failed write (storage full, refused or missing) is thrown to the caller.
export function writeStored(key, value) {
  requiredStore().setItem(key, JSON.stringify(value));
}

// Puts back text read earlier with readStoredText: null removes the key. Best effort, never throws.
export function putBackStoredText(key, text) {
  try {
    if (text === null) requiredStore().removeItem(key);
    else requiredStore().setItem(key, text);
  } catch {
    // Nothing more can be done for this key; the others are still put back.
  }
}

function requiredStore() {
  const storage = store();
  if (!storage) throw new Error('本地存储不可用');
  return storage;
}
