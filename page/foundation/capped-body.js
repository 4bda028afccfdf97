// An answer's body, read piece by piece and given up as soon as it passes `cap` bytes, so neither a
// huge answer nor a slow one outlasts a request's limits. Resolves with the bytes, or null when the
// body was larger than `cap`. onPiece runs at each piece that comes in (a stall timer's restart).
export async function readCappedBody(response, cap, onPiece = () => {}) {
  const reader = response.body?.getReader?.();
  if (!reader) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    return bytes.length > cap ? null : bytes;
  }
  const pieces = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    onPiece();
    size += value.byteLength;
    if (size > cap) {
      reader.cancel().catch(() => {});
      return null;
    }
    pieces.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.byteLength;
  }
  return bytes;
}
