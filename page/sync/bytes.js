// Bytes ↔ base64 and hex, for the host's bridge (which carries file contents as base64) and ids.
export function toBase64(bytes) {
  let text = '';
  const CHUNK = 0x8000;
  for (let at = 0; at < bytes.length; at += CHUNK) {
    text += String.fromCharCode.apply(null, bytes.subarray(at, at + CHUNK));
  }
  return btoa(text);
}

// Throws on text that is not base64.
export function fromBase64(text) {
  if (typeof text !== 'string') throw new TypeError('base64 text expected');
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function hexToBytes(hex) {
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i += 1) bytes[i] = Number.parseInt(hex.slice(i * 2, i * 2 + 2), 16);
  return bytes;
}

// Word by word where both sides sit alike in their buffers (a file's segments do): a device file's
// base of years of records is compared at each sync.
export function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  let i = 0;
  if (a.byteOffset % 4 === b.byteOffset % 4) {
    for (; i < a.length && (a.byteOffset + i) % 4 !== 0; i += 1) if (a[i] !== b[i]) return false;
    const words = (a.length - i) >> 2;
    if (words > 0) {
      const wa = new Uint32Array(a.buffer, a.byteOffset + i, words);
      const wb = new Uint32Array(b.buffer, b.byteOffset + i, words);
      for (let w = 0; w < words; w += 1) if (wa[w] !== wb[w]) return false;
      i += words * 4;
    }
  }
  for (; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}
