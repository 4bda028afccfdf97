// The web edition: the page in a plain browser (host kind "web"). Backups in the origin's own
// storage, reminders raised through the offline worker, the built-in version with no update
// check; at start, the offline worker and asking the browser to keep the records' storage.
import { webBackupStore } from '../backups/web-backup-store.js';
import { builtInVersion } from '../updates/version-lookup.js';
import { keepStorageOnFirstWrite } from '../web/storage-persistence.js';
import { raiseThroughWorker } from '../web/worker-notifications.js';
import { registerOfflineWorkerAfterLoad } from '../web/worker-registration.js';
import { indexedDbKeyStore } from '../sync/key-store.js';

export function webEdition() {
  return {
    backupStore: webBackupStore(),
    raiseNotification: raiseThroughWorker,
    version: { kind: 'web', checksForUpdates: false, lookup: builtInVersion },
    desktopCard: null,
    // No folder transport in a browser yet; the key would be kept in IndexedDB.
    sync: { transport: null, keys: globalThis.indexedDB ? indexedDbKeyStore() : null },
    start() {
      keepStorageOnFirstWrite();
      registerOfflineWorkerAfterLoad();
    },
  };
}
