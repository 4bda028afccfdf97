// The web edition: the page in a plain browser (host kind "web"). Backups in the origin's own
// storage, reminders raised through the offline worker, the built-in version with no update
// check; at start, the offline worker and asking the browser to keep the records' storage.
import { webBackupStore } from '../backups/web-backup-store.js';
import { builtInVersion } from '../updates/version-lookup.js';
import { keepStorageOnFirstWrite } from '../web/storage-persistence.js';
import { raiseThroughWorker } from '../web/worker-notifications.js';
import { registerOfflineWorkerAfterLoad } from '../web/worker-registration.js';
import { indexedDbKeyStore } from '../sync/key-store.js';
import { serverTransport } from '../sync/server-transport.js';
import { fetchDavRequest } from '../sync/dav-requests.js';
import { indexedDbServerAccount } from '../sync/server-account.js';
import { takeJoinFragment } from '../sync/join-link.js';

// Sync through a WebDAV server the page itself asks (the server must allow this page's address);
// the address, user name, password and key in this origin's IndexedDB. The join link leads here.
function webSync() {
  if (!globalThis.indexedDB) return { transports: {}, keys: null };
  const account = indexedDbServerAccount();
  return {
    transports: { server: serverTransport(fetchDavRequest(account.credentials), account) },
    keys: indexedDbKeyStore(),
    webEdition: { url: `${location.origin}${location.pathname}`, editable: false },
    keptInBrowser: true,
    takeJoinLink: () => takeJoinFragment(location, history),
  };
}

export function webEdition() {
  return {
    backupStore: webBackupStore(),
    raiseNotification: raiseThroughWorker,
    version: { kind: 'web', checksForUpdates: false, lookup: builtInVersion },
    desktopCard: null,
    sync: webSync(),
    start() {
      keepStorageOnFirstWrite();
      registerOfflineWorkerAfterLoad();
    },
  };
}
