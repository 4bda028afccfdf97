// Where the space's key is kept on the device, so sync runs unattended; the passphrase never is.
// Desktop: the raw key in the user's keyring through the host (Secret Service). Web: a key the
// page cannot read back (non-extractable), in IndexedDB. Each store: derive(passphrase, kdf) →
// derived, keyOf(derived), store(spaceId, derived), load(spaceId) → key or null, forget(spaceId).
import { deriveKey, deriveRawKey, keyFromRaw } from './space-crypto.js';
import { fromBase64, toBase64 } from './bytes.js';
import { asProblem } from './sync-problems.js';
import { inStore } from './idb-store.js';

export function keyringKeyStore(invoke) {
  const call = async (command, args) => {
    try {
      return await invoke(`plugin:sync|${command}`, args);
    } catch (error) {
      throw asProblem(error);
    }
  };
  return {
    derive: async (passphrase, kdf) => {
      const raw = await deriveRawKey(passphrase, kdf);
      return { raw, key: await keyFromRaw(raw) };
    },
    keyOf: (derived) => derived.key,
    store: async (spaceId, derived) => {
      await call('store_key', { spaceId, key: toBase64(derived.raw) });
      derived.raw.fill(0);
    },
    load: async (spaceId) => {
      const answer = await call('load_key', { spaceId });
      if (!answer?.key) return null;
      const raw = fromBase64(answer.key);
      const key = await keyFromRaw(raw);
      raw.fill(0);
      return key;
    },
    forget: (spaceId) => call('forget_key', { spaceId }),
  };
}

const KEYS = { database: 'qingribu-sync-keys', store: 'keys' };

export function indexedDbKeyStore(indexedDB = globalThis.indexedDB) {
  return {
    derive: async (passphrase, kdf) => ({ key: await deriveKey(passphrase, kdf) }),
    keyOf: (derived) => derived.key,
    store: (spaceId, derived) => inStore(indexedDB, KEYS, 'readwrite', (store) => store.put(derived.key, spaceId)),
    load: async (spaceId) => (await inStore(indexedDB, KEYS, 'readonly', (store) => store.get(spaceId))) ?? null,
    forget: (spaceId) => inStore(indexedDB, KEYS, 'readwrite', (store) => store.delete(spaceId)),
  };
}
