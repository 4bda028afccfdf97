// What sync has in this edition, decided once at start-up: on the desktop the host's folder and
// the keyring; in a plain browser no transport yet (the card says so) and keys in IndexedDB.
import { DESKTOP_HOST_KIND, detectHostKind } from '../updates/host-kind.js';
import { folderTransport } from './folder-transport.js';
import { indexedDbKeyStore, keyringKeyStore } from './key-store.js';

export function editionSync() {
  const bridge = globalThis.qingribuBridge;
  if (detectHostKind() === DESKTOP_HOST_KIND && typeof bridge?.invoke === 'function') {
    const invoke = (command, args) => bridge.invoke(command, args);
    return { transport: folderTransport(invoke), keys: keyringKeyStore(invoke) };
  }
  return { transport: null, keys: globalThis.indexedDB ? indexedDbKeyStore() : null };
}
