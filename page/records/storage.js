// Local storage of the app origin: JSON text under fixed keys. Reads never report failures;
// trySaveStored tells its caller of a failed write, and the throwing variants below serve writes
// that must all succeed. Only the records' writer (write.js) writes through it.

function store() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// The text each member's key held when the records last took it from storage or stored it (null
// for none). Another text under the key now was written by someone else: another tab of the page.
// Its length also tells how large the next write will be, before the value is turned into text.
// Kept per storage: texts known of one storage say nothing of another.
const knownByStore = new WeakMap();
const noStore = new Map();

function knownTexts() {
  const storage = store();
  if (!storage) return noStore;
  let texts = knownByStore.get(storage);
  if (!texts) {
    texts = new Map();
    knownByStore.set(storage, texts);
  }
  return texts;
}

const known = {
  has: (key) => knownTexts().has(key),
  get: (key) => knownTexts().get(key),
  set: (key, text) => knownTexts().set(key, text),
};

export function storedLength(key) {
  return known.get(key)?.length ?? 0;
}

function parsed(text, fallback) {
  if (text === null || text === undefined || text === '') return fallback;
  try {
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

function textUnder(key) {
  try {
    const text = store()?.getItem(key);
    return typeof text === 'string' ? text : null;
  } catch {
    return undefined;
  }
}

export function loadStored(key, fallback) {
  const text = textUnder(key);
  return text === undefined ? fallback : parsed(text, fallback);
}

// Like loadStored, for the records taking the key's value: its text becomes the known one.
export function takeStored(key, fallback) {
  const text = textUnder(key);
  if (text === undefined) return fallback;
  known.set(key, text);
  return parsed(text, fallback);
}

// The parsed value under `key` when its text is no longer the one the records last took or
// stored, as { value } (value undefined for none or unreadable text); null while it is the same or
// storage cannot be read. The new text becomes the known one.
export function storedChange(key) {
  if (!known.has(key)) return null;
  const text = textUnder(key);
  if (text === undefined || text === known.get(key)) return null;
  known.set(key, text);
  return { value: parsed(text, undefined) };
}

// Stores `value` and says whether it was stored: false when storage is full, refused or missing.
export function trySaveStored(key, value) {
  try {
    writeStored(key, value);
    return true;
  } catch {
    return false;
  }
}

// The text stored under `key`, or null when there is none. A storage that cannot be read throws.
export function readStoredText(key) {
  return requiredStore().getItem(key);
}

// While set, every write is refused with this error, as a full storage refuses it: the desktop
// host has found that the disk under the web view's storage cannot take more, and the web view
// would take the write into memory and lose it on the way to disk.
let refusal = null;

export function refuseWrites(error) {
  refusal = error ?? null;
}

// Like trySaveStored, but a failed write (storage full, refused or missing) is thrown to the caller.
// Returns the text stored. `made`: the value's text, when the caller has made it already.
export function writeStored(key, value, made = undefined) {
  if (refusal) throw refusal;
  const text = made ?? JSON.stringify(value);
  requiredStore().setItem(key, text);
  known.set(key, text);
  return text;
}

// Puts back text read earlier with readStoredText: null removes the key. Best effort, never throws.
export function putBackStoredText(key, text) {
  try {
    if (text === null) requiredStore().removeItem(key);
    else requiredStore().setItem(key, text);
    known.set(key, text);
  } catch {
    // Nothing more can be done for this key; the others are still put back.
  }
}

function requiredStore() {
  const storage = store();
  if (!storage) throw new Error('本地存储不可用');
  return storage;
}
