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

// The length of the text each key held when last read or written here: how large a write of it
// will be, known before the value is turned into text.
const lengths = new Map();

export function storedLength(key) {
  return lengths.get(key) ?? 0;
}

export function loadStored(key, fallback) {
  try {
    const text = store()?.getItem(key);
    lengths.set(key, typeof text === 'string' ? text.length : 0);
    if (text === null || text === undefined || text === '') return fallback;
    return JSON.parse(text);
  } catch {
    return fallback;
  }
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
// Returns the text stored.
export function writeStored(key, value) {
  if (refusal) throw refusal;
  const text = JSON.stringify(value);
  requiredStore().setItem(key, text);
  lengths.set(key, text.length);
  return text;
}

// Puts back text read earlier with readStoredText: null removes the key. Best effort, never throws.
export function putBackStoredText(key, text) {
  try {
    if (text === null) requiredStore().removeItem(key);
    else requiredStore().setItem(key, text);
    lengths.set(key, text?.length ?? 0);
  } catch {
    // Nothing more can be done for this key; the others are still put back.
  }
}

function requiredStore() {
  const storage = store();
  if (!storage) throw new Error('本地存储不可用');
  return storage;
}
