// This device's copy of the merged document. A page start opens a document of its own (a client
// id of its own, as the library wants for every session) holding the state kept on the device.
import * as Y from 'yjs';
import { defineParts } from './doc-parts.js';

export function openReplica(state = null) {
  const doc = defineParts(new Y.Doc());
  if (state && state.length > 0) Y.applyUpdate(doc, state, 'kept');
  return doc;
}

// A copy to merge other devices' files into: kept only once the records hold what it says.
export function forkReplica(doc) {
  const fork = defineParts(new Y.Doc());
  Y.applyUpdate(fork, Y.encodeStateAsUpdate(doc), 'kept');
  // Taken only now: the library takes its own id arriving from outside for another client's use.
  fork.clientID = doc.clientID;
  return fork;
}

// The whole merged state, compacted by the library: what a device file holds.
export const replicaState = (doc) => Y.encodeStateAsUpdate(doc);

export const stateVectorText = (doc) => Array.from(Y.encodeStateVector(doc)).join(',');

export function mergeInto(doc, update, origin = 'remote') {
  Y.applyUpdate(doc, update, origin);
}

// The names each device gave itself, kept in the document: device id → name.
export const deviceNames = (doc) => doc.getMap('d');
