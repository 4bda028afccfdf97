// The space's encryption: a key derived from the family passphrase (PBKDF2-SHA-256 with the
// manifest's salt), device files sealed with AES-GCM-256, each sealed part under a nonce of its
// own. A device file's plain header (format version, space id, device id) is part of every
// part's authenticated data, so a file moved to another name or another space never opens.
//
// A device file holds the device's state as segments (a base and the changes since, see
// replica.js), each sealed on its own: a write that adds a change seals only that change, and a
// reader opens only the segments it has not merged from that file yet. Each segment's
// authenticated data also holds its place and the tag of the one before it, and a closing part
// seals their count and the last tag, so no segment can be moved, left out, repeated or brought
// from another file, and a file cut short anywhere fails. The first format sealed all segments
// as one; such files are still read.
import { SyncProblem } from './sync-problems.js';
import { hexToBytes, sameBytes } from './bytes.js';
import { splitSegments } from './replica.js';

// The manifest's format (space-manifest.js).
export const FORMAT_VERSION = 1;
// The device files'.
export const FILE_VERSION = 2;
const WHOLE_FILE_VERSION = 1;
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

function header(spaceId, deviceId, version) {
  const bytes = new Uint8Array(HEADER_LENGTH);
  bytes.set(MAGIC, 0);
  bytes[MAGIC.length] = version;
  bytes.set(hexToBytes(spaceId), MAGIC.length + 1);
  bytes.set(hexToBytes(deviceId), MAGIC.length + 17);
  return bytes;
}

const NO_TAG = new Uint8Array(TAG_LENGTH);
const CLOSING = 0xffffffff;

// A segment's authenticated data: the header, its place, the tag of the segment before it; the
// closing part's: the header, CLOSING, the count of segments, the last one's tag.
function boundData(head, place, tag, count = null) {
  const bytes = new Uint8Array(head.length + (count === null ? 4 : 8) + TAG_LENGTH);
  const view = new DataView(bytes.buffer);
  bytes.set(head, 0);
  view.setUint32(head.length, place, true);
  if (count !== null) view.setUint32(head.length + 4, count, true);
  bytes.set(tag, bytes.length - TAG_LENGTH);
  return bytes;
}

// A sealed part in the file: its sealed length (32-bit, little end), nonce, sealed bytes.
function framed({ nonce, sealed }) {
  const bytes = new Uint8Array(4 + NONCE_LENGTH + sealed.length);
  new DataView(bytes.buffer).setUint32(0, sealed.length, true);
  bytes.set(nonce, 4);
  bytes.set(sealed, 4 + NONCE_LENGTH);
  return bytes;
}

// Writes one device's files, keeping the segments it sealed, framed one after another: the next
// file seals only the segments that follow the ones it shares with the last (the library's
// changes are kept as they came, so a segment kept is the very same bytes object).
export class DeviceFileWriter {
  constructor(key, spaceId, deviceId) {
    this.key = key;
    this.head = header(spaceId, deviceId, FILE_VERSION);
    this.sealed = [];
    this.frames = new Uint8Array(0);
  }

  async seal(segments) {
    let same = 0;
    while (same < segments.length && same < this.sealed.length && this.sealed[same].segment === segments[same]) same += 1;
    this.sealed.length = same;
    let length = same === 0 ? 0 : this.sealed[same - 1].end;
    for (let at = same; at < segments.length; at += 1) {
      const before = at === 0 ? NO_TAG : this.sealed[at - 1].tag;
      const frame = framed(await seal(this.key, segments[at], boundData(this.head, at, before)));
      if (length + frame.length > this.frames.length) {
        const grown = new Uint8Array(Math.max(2 * this.frames.length, length + frame.length));
        grown.set(this.frames.subarray(0, length));
        this.frames = grown;
      }
      this.frames.set(frame, length);
      length += frame.length;
      this.sealed.push({ segment: segments[at], end: length, tag: frame.slice(frame.length - TAG_LENGTH) });
    }
    const last = segments.length === 0 ? NO_TAG : this.sealed[segments.length - 1].tag;
    const closing = framed(await seal(this.key, new Uint8Array(0), boundData(this.head, CLOSING, last, segments.length)));
    const file = new Uint8Array(this.head.length + length + closing.length);
    file.set(this.head, 0);
    file.set(this.frames.subarray(0, length), this.head.length);
    file.set(closing, this.head.length + length);
    return file;
  }
}

export const sealDeviceFile = (key, spaceId, deviceId, segments) => new DeviceFileWriter(key, spaceId, deviceId).seal(segments);

// What a reader keeps of a file it opened, to know the segments it merged from it: their count
// and the last one's tag (each segment's sealed data binds the tag before it).
const markOf = (count, tag) => `${count}:${String.fromCharCode(...tag)}`;

// Another device's file, opened: { mark, kept, fresh } — a mark of the segments the file holds
// (to hand back as `known` at the next read of the same file), how many of its first segments
// are the ones `known` marks (merged from it before, not opened again), and the segments after
// those, opened. Or a SyncProblem saying why it is not merged: a file of another space, of a
// newer format, or one that is cut short, garbage, renamed or tampered with, or whose segments
// were moved, dropped or brought from another file.
export async function openDeviceFile(key, spaceId, deviceId, file, fileName = null, known = null) {
  const problem = (code) => new SyncProblem(code, fileName);
  if (!(file instanceof Uint8Array) || file.length < HEADER_LENGTH + 4 + NONCE_LENGTH + TAG_LENGTH) throw problem('damaged');
  if (!sameBytes(file.subarray(0, MAGIC.length), MAGIC)) throw problem('damaged');
  const version = file[MAGIC.length];
  if (version > FILE_VERSION) throw problem('newer-format');
  if (version !== FILE_VERSION && version !== WHOLE_FILE_VERSION) throw problem('damaged');
  if (!sameBytes(file.subarray(MAGIC.length + 1, MAGIC.length + 17), hexToBytes(spaceId))) throw problem('other-space');
  const head = file.subarray(0, HEADER_LENGTH);
  if (!sameBytes(head, header(spaceId, deviceId, version))) throw problem('damaged');
  if (version === WHOLE_FILE_VERSION) return openWholeFile(key, file, head, known, problem);
  const damaged = () => problem('damaged');
  // Where each sealed part starts; the last one closes the file.
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
  const starts = [];
  for (let at = HEADER_LENGTH; at < file.length; ) {
    const length = at + 4 <= file.length ? view.getUint32(at, true) : -1;
    if (length < TAG_LENGTH || at + 4 + NONCE_LENGTH + length > file.length) throw damaged();
    starts.push(at);
    at += 4 + NONCE_LENGTH + length;
  }
  const part = (index) => {
    const at = starts[index];
    const end = at + 4 + NONCE_LENGTH + view.getUint32(at, true);
    return { nonce: file.subarray(at + 4, at + 4 + NONCE_LENGTH), sealed: file.subarray(at + 4 + NONCE_LENGTH, end), tag: file.subarray(end - TAG_LENGTH, end) };
  };
  const count = starts.length - 1;
  const tagBefore = (index) => (index === 0 ? NO_TAG : part(index - 1).tag);
  const closing = part(count);
  const end = await unseal(key, closing.nonce, closing.sealed, boundData(head, CLOSING, tagBefore(count), count), damaged);
  if (end.length !== 0) throw damaged();
  let kept = 0;
  if (typeof known === 'string') {
    const knownCount = Number(known.slice(0, known.indexOf(':')));
    if (knownCount > 0 && knownCount <= count && markOf(knownCount, part(knownCount - 1).tag) === known) kept = knownCount;
  }
  const fresh = [];
  for (let index = kept; index < count; index += 1) {
    const { nonce, sealed } = part(index);
    fresh.push(await unseal(key, nonce, sealed, boundData(head, index, tagBefore(index)), damaged));
  }
  return { mark: markOf(count, tagBefore(count)), kept, fresh };
}

// A file of the first format: all segments sealed as one. Its mark is the segments themselves.
async function openWholeFile(key, file, head, known, problem) {
  const nonce = file.subarray(HEADER_LENGTH, HEADER_LENGTH + NONCE_LENGTH);
  const plain = await unseal(key, nonce, file.subarray(HEADER_LENGTH + NONCE_LENGTH), head, () => problem('damaged'));
  let segments;
  try {
    segments = splitSegments(plain);
  } catch {
    throw problem('damaged');
  }
  const before = Array.isArray(known) ? known : [];
  let kept = 0;
  while (kept < segments.length && kept < before.length && sameBytes(before[kept], segments[kept])) kept += 1;
  return { mark: segments, kept, fresh: segments.slice(kept) };
}

export { MAX_ITERATIONS };
