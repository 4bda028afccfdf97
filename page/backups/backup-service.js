// Where the automatic backups live. The desktop host keeps them in a folder of its own and names
// them; the web edition keeps them in the origin's private storage (web/backup-store.js), with no
// folder to open. Either way the page hands over the export text and picks a backup by the id the
// store gave. Every caller works against the same calls: write, list, read and, where there is a
// folder, openFolder.
import { DESKTOP_HOST_KIND, detectHostKind } from '../editions/host-kind.js';
import { webBackupStore } from './web-backup-store.js';

const changeListeners = new Set();
let replaced;
let webStore;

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

function desktopService(bridge) {
  const invoke = (command, args) => bridge.invoke(`plugin:backups|${command}`, args);
  return announcing({
    write: (reason, content) => invoke('write', { reason, content }),
    list: () => invoke('list', {}),
    read: (id) => invoke('read', { id }),
    openFolder: () => invoke('open_folder', {}),
  });
}

// The store, or null where the page keeps no backups (a shell of another kind). A web store that
// cannot open answers every call with its failure, so guarded operations ask and the daily
// backup says it failed.
export function backupService() {
  if (replaced !== undefined) return replaced;
  const kind = detectHostKind();
  if (kind === 'web') {
    webStore ??= announcing(webBackupStore());
    return webStore;
  }
  const bridge = globalThis.qingribuBridge;
  if (kind !== DESKTOP_HOST_KIND || typeof bridge?.invoke !== 'function') return null;
  return desktopService(bridge);
}

// Told after each backup written, so a shown list can be read again.
export function onBackupsChanged(listener) {
  changeListeners.add(listener);
  return () => changeListeners.delete(listener);
}

// Tests: a bridge stand-in (the host's commands), null for no store at all, or undefined to
// detect the host again.
export function useBackupBridgeForTests(bridge) {
  replaced = bridge === undefined ? undefined : bridge === null ? null : desktopService(bridge);
}

// Tests: a store with the store's calls (a web store on another IndexedDB, say).
export function useBackupStoreForTests(store) {
  replaced = announcing(store);
}
