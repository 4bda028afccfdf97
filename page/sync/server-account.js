// Where the server's address, user name and password are kept, one per edition, each with
// server() → { url, user } | null, setServer({ url, user, password }) → { url, user } and
// forget(). Desktop: the host keeps them (the password in the keyring; it never comes back to the
// page). Web: the origin's IndexedDB, the one place a browser has; the page's fetch reads them.
import { inStore } from './idb-store.js';
import { checkServerPassword, checkServerUser, normaliseServerAddress } from './server-address.js';
import { asProblem } from './sync-problems.js';

export function hostServerAccount(invoke) {
  const call = async (command, args) => {
    try {
      return await invoke(`plugin:sync|${command}`, args);
    } catch (error) {
      throw asProblem(error);
    }
  };
  const shown = (answer) => (answer?.url ? { url: answer.url, user: answer.user ?? '' } : null);
  return {
    server: async () => shown(await call('server', {})),
    async setServer({ url, user, password }) {
      const checked = { url: normaliseServerAddress(url), user: checkServerUser(user), password: checkServerPassword(password) };
      return shown(await call('set_server', checked));
    },
    forget: () => call('set_server', { url: null }),
  };
}

const SERVER = { database: 'qingribu-sync-server', store: 'server' };
const ONLY = 'server';

export function indexedDbServerAccount(indexedDB = globalThis.indexedDB) {
  // Read once: every request needs it.
  let kept;
  const load = () =>
    (kept ??= inStore(indexedDB, SERVER, 'readonly', (store) => store.get(ONLY)).then(
      (value) => value ?? null,
      (error) => {
        // Asked again next time: a database that failed once may open later.
        kept = undefined;
        throw error;
      },
    ));
  return {
    server: async () => {
      const value = await load();
      return value ? { url: value.url, user: value.user } : null;
    },
    credentials: load,
    async setServer({ url, user, password }) {
      const value = { url: normaliseServerAddress(url), user: checkServerUser(user), password: checkServerPassword(password) };
      kept = undefined;
      await inStore(indexedDB, SERVER, 'readwrite', (store) => store.put(value, ONLY));
      return { url: value.url, user: value.user };
    },
    async forget() {
      kept = undefined;
      await inStore(indexedDB, SERVER, 'readwrite', (store) => store.delete(ONLY));
    },
  };
}
