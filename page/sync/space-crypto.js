// The space's encryption: a key derived from the family passphrase (PBKDF2-SHA-256 with the
// manifest's salt), device files sealed with AES-GCM-256 under a fresh nonce each write. A device
// file's plain header (format version, space id, device id) is the authenticated data, so a file
// moved to another name or another space never opens.
import { SyncProblem } from './sync-problems.js';
import { hexToBytes, sameBytes } from './bytes.js';

export const FORMAT_VERSION = 1;
export const MIN_ITERATIONS = 600000;
// A manifest asking for more would stall the page for minutes before saying the passphrase is wrong.
const MAX_ITERATIONS = 20000000;
const MAGIC = new Uint8Array([0x51, 0x53, 0x59, 0x4e]); // "QSYN"
const HEADER_LENGTH = MAGIC.length + 1 + 16 + 16;
const NONCE_LENGTH = 12;
const TAG_LENGTH = 16;
const CHECK_TEXT = 'qingribu-space-check';

const subtle = () => globalThis.crypto.subtle;
const random = (length) => globalThis.crypto.getRandomValues(new Uint8Array(length));

// The raw key bits, for a keyring that stores bytes; `keyFromRaw` turns them into a key the page
// cannot read back.
export async function deriveRawKey(passphrase, kdf) {
  const material = await subtle().importKey('raw', new TextEncoder().encode(passphrase), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle().deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: kdf.salt, iterations: kdf.iterations },
    material,
    256,
  );
  return new Uint8Array(bits);
}

export function keyFromRaw(raw) {
  return subtle().importKey('raw', raw, { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}

// Straight to a key that cannot be exported: what the web edition keeps in IndexedDB.
export async function deriveKey(passphrase, kdf) {
  const material = await subtle().importKey('raw', new TextEncoder().encode(passphrase), 'PBKDF2', false, ['deriveKey']);
  return subtle().deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt: kdf.salt, iterations: kdf.iterations },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

export function freshKdf(iterations = MIN_ITERATIONS) {
  return { name: 'PBKDF2', hash: 'SHA-256', iterations, salt: random(16) };
}

async function seal(key, plaintext, additionalData) {
  const nonce = random(NONCE_LENGTH);
  const sealed = await subtle().encrypt({ name: 'AES-GCM', iv: nonce, additionalData, tagLength: 128 }, key, plaintext);
  return { nonce, sealed: new Uint8Array(sealed) };
}

async function unseal(key, nonce, sealed, additionalData, failure) {
  try {
    const plain = await subtle().decrypt({ name: 'AES-GCM', iv: nonce, additionalData, tagLength: 128 }, key, sealed);
    return new Uint8Array(plain);
  } catch {
    throw failure();
  }
}

// The manifest's proof of the key: a sealed fixed text, so a wrong passphrase shows at once at
// joining, before any device file is tried.
export async function keyCheck(key, spaceId) {
  const { nonce, sealed } = await seal(key, new TextEncoder().encode(CHECK_TEXT), hexToBytes(spaceId));
  return { nonce, sealed };
}

export async function verifyKey(key, spaceId, check) {
  const plain = await unseal(key, check.nonce, check.sealed, hexToBytes(spaceId), () => new SyncProblem('wrong-passphrase'));
  if (new TextDecoder().decode(plain) !== CHECK_TEXT) throw new SyncProblem('wrong-passphrase');
}

function header(spaceId, deviceId, version = FORMAT_VERSION) {
  const bytes = new Uint8Array(HEADER_LENGTH);
  bytes.set(MAGIC, 0);
  bytes[MAGIC.length] = version;
  bytes.set(hexToBytes(spaceId), MAGIC.length + 1);
  bytes.set(hexToBytes(deviceId), MAGIC.length + 17);
  return bytes;
}

export async function sealDeviceFile(key, spaceId, deviceId, plaintext) {
  const head = header(spaceId, deviceId);
  const { nonce, sealed } = await seal(key, plaintext, head);
  const file = new Uint8Array(head.length + nonce.length + sealed.length);
  file.set(head, 0);
  file.set(nonce, head.length);
  file.set(sealed, head.length + nonce.length);
  return file;
}

// The plaintext of another device's file, or a SyncProblem saying why it is not merged: a file of
// another space, of a newer format, or one that is cut short, garbage, renamed or tampered with.
export async function openDeviceFile(key, spaceId, deviceId, file, fileName = null) {
  const problem = (code) => new SyncProblem(code, fileName);
  if (!(file instanceof Uint8Array) || file.length < HEADER_LENGTH + NONCE_LENGTH + TAG_LENGTH) throw problem('damaged');
  if (!sameBytes(file.subarray(0, MAGIC.length), MAGIC)) throw problem('damaged');
  const version = file[MAGIC.length];
  if (version > FORMAT_VERSION) throw problem('newer-format');
  if (version !== FORMAT_VERSION) throw problem('damaged');
  if (!sameBytes(file.subarray(MAGIC.length + 1, MAGIC.length + 17), hexToBytes(spaceId))) throw problem('other-space');
  const head = file.subarray(0, HEADER_LENGTH);
  if (!sameBytes(head, header(spaceId, deviceId))) throw problem('damaged');
  const nonce = file.subarray(HEADER_LENGTH, HEADER_LENGTH + NONCE_LENGTH);
  return unseal(key, nonce, file.subarray(HEADER_LENGTH + NONCE_LENGTH), head, () => problem('damaged'));
}

export { MAX_ITERATIONS };
