// Where the automatic backups live is the edition's choice, handed in at start-up: the desktop
// host's folder (desktop-backup-store.js) or the web edition's origin-private store
// (web-backup-store.js), with no folder to open. Either way the page hands over the export text and
// picks a backup by the id the store gave. Every caller works against the same calls: write, list,
// read and, where there is a folder, openFolder.
const changeListeners = new Set();
let current = null;

// The store's calls, with a word to the change listeners after each backup written.
function announcing(store) {
  const service = {
    write: async (reason, content) => {
      const entry = await store.write(reason, content);
      for (const listener of changeListeners) listener();
      return entry;
    },
    list: () => store.list(),
    read: (id) => store.read(id),
  };
  if (typeof store.openFolder === 'function') service.openFolder = () => store.openFolder();
  return service;
}

// The store, or null where the page keeps no backups (a shell of another kind). A web store that
// cannot open answers every call with its failure, so guarded operations ask and the daily
// backup says it failed.
export function backupService() {
  return current;
}

// Start-up: the edition's store, or null for none.
export function useBackupStore(store) {
  current = store ? announcing(store) : null;
}

// Told after each backup written, so a shown list can be read again.
export function onBackupsChanged(listener) {
  changeListeners.add(listener);
  return () => changeListeners.delete(listener);
}
