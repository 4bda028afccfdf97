// The manifest qingribu-space.json: plain JSON naming the space, its format version, and how the
// key is derived from the passphrase (salt, iterations) with a sealed check of that key. It holds
// no record.
import { fromBase64, toBase64 } from './bytes.js';
import { FORMAT_VERSION, MAX_ITERATIONS, MIN_ITERATIONS } from './space-crypto.js';
import { isSpaceId } from './space-names.js';
import { SyncProblem } from './sync-problems.js';

const KIND = 'qingribu-space';

export function manifestText({ spaceId, kdf, check }) {
  return `${JSON.stringify(
    {
      kind: KIND,
      version: FORMAT_VERSION,
      spaceId,
      kdf: { name: 'PBKDF2', hash: 'SHA-256', iterations: kdf.iterations, salt: toBase64(kdf.salt) },
      check: { nonce: toBase64(check.nonce), sealed: toBase64(check.sealed) },
    },
    null,
    2,
  )}\n`;
}

const bytesOf = (text, length) => {
  const bytes = fromBase64(text);
  if (length !== undefined && bytes.length !== length) throw new Error('length');
  return bytes;
};

// { spaceId, kdf: { iterations, salt }, check: { nonce, sealed } }, or a SyncProblem: a newer
// format is told apart from a broken file.
export function parseManifest(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw new SyncProblem('bad-manifest');
  }
  if (value === null || typeof value !== 'object' || value.kind !== KIND) throw new SyncProblem('bad-manifest');
  if (Number.isInteger(value.version) && value.version > FORMAT_VERSION) throw new SyncProblem('newer-format');
  try {
    const { kdf, check } = value;
    if (value.version !== FORMAT_VERSION || !isSpaceId(value.spaceId)) throw new Error('space');
    if (kdf?.name !== 'PBKDF2' || kdf.hash !== 'SHA-256') throw new Error('kdf');
    if (!Number.isInteger(kdf.iterations) || kdf.iterations < MIN_ITERATIONS || kdf.iterations > MAX_ITERATIONS) {
      throw new Error('iterations');
    }
    return {
      spaceId: value.spaceId,
      kdf: { name: 'PBKDF2', hash: 'SHA-256', iterations: kdf.iterations, salt: bytesOf(kdf.salt, 16) },
      check: { nonce: bytesOf(check.nonce, 12), sealed: bytesOf(check.sealed) },
    };
  } catch {
    throw new SyncProblem('bad-manifest');
  }
}
