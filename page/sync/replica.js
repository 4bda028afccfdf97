// This device's copy of the merged document, and its state as a base and the changes since: what
// the device keeps in its storage and what its file in the folder holds. A page start opens a
// document of its own (a client id of its own, as the library wants for every session).
import * as Y from 'yjs';
import { defineParts } from './doc-parts.js';

export function openReplica(base = null, deltas = []) {
  const doc = defineParts(new Y.Doc());
  if (base && base.length > 0) Y.applyUpdate(doc, base, 'kept');
  for (const delta of deltas) Y.applyUpdate(doc, delta, 'kept');
  return doc;
}

// The whole merged state, compacted by the library.
export const replicaState = (doc) => Y.encodeStateAsUpdate(doc);

export const stateVectorText = (doc) => Array.from(Y.encodeStateVector(doc)).join(',');

export function mergeInto(doc, update, origin = 'remote') {
  Y.applyUpdate(doc, update, origin);
}

// The names each device gave itself, kept in the document: device id → name.
export const deviceNames = (doc) => doc.getMap('d');

// The state in segments: a base (the whole state, encoded once) and each change of the document
// since, as the library hands it out. Encoding the whole state of years of records costs tens of
// milliseconds; a tick's change is a few dozen bytes. The base is encoded anew once the changes
// add up to a quarter of it, so the segments never hold much more than the state itself.
export class SegmentedState {
  constructor(doc, base = null, deltas = []) {
    this.doc = doc;
    this.base = base && base.length > 0 ? base : replicaState(doc);
    this.deltas = [...deltas];
    this.size = this.deltas.reduce((sum, delta) => sum + delta.length, 0);
    this.listener = (update) => {
      this.deltas.push(update);
      this.size += update.length;
    };
    doc.on('update', this.listener);
  }

  segments() {
    if (this.size * 4 > this.base.length) {
      this.base = replicaState(this.doc);
      this.deltas = [];
      this.size = 0;
    }
    return [this.base, ...this.deltas];
  }

  stop() {
    this.doc.off('update', this.listener);
  }
}

// Segments ↔ one plaintext: a count, then each segment's length and bytes (32-bit, little end).
export function joinSegments(segments) {
  const total = 4 + segments.reduce((sum, segment) => sum + 4 + segment.length, 0);
  const bytes = new Uint8Array(total);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, segments.length, true);
  let at = 4;
  for (const segment of segments) {
    view.setUint32(at, segment.length, true);
    bytes.set(segment, at + 4);
    at += 4 + segment.length;
  }
  return bytes;
}

// Throws on a plaintext that does not split into whole segments.
export function splitSegments(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 4) throw new Error('short');
  const count = view.getUint32(0, true);
  const segments = [];
  let at = 4;
  for (let i = 0; i < count; i += 1) {
    if (at + 4 > bytes.length) throw new Error('short');
    const length = view.getUint32(at, true);
    if (at + 4 + length > bytes.length) throw new Error('short');
    segments.push(bytes.subarray(at + 4, at + 4 + length));
    at += 4 + length;
  }
  if (at !== bytes.length) throw new Error('long');
  return segments;
}
