// Where the automatic backups live. The desktop host keeps them in a folder of its own and names
// them; the page hands over the export text and picks a backup by the id the host gave.
// The web edition has no store yet: backupService() is null there and every guarded operation
// runs at once. A store in the origin's private storage would plug in here with the same four
// calls (write, list, read, openFolder).
import { DESKTOP_HOST_KIND, detectHostKind } from '../updates/host-kind.js';

const changeListeners = new Set();
let replaced;

function desktopService(bridge) {
  const invoke = (command, args) => bridge.invoke(`plugin:backups|${command}`, args);
  return {
    write: async (reason, content) => {
      const entry = await invoke('write', { reason, content });
      for (const listener of changeListeners) listener();
      return entry;
    },
    list: () => invoke('list', {}),
    read: (id) => invoke('read', { id }),
    openFolder: () => invoke('open_folder', {}),
  };
}

export function backupService() {
  if (replaced !== undefined) return replaced;
  const bridge = globalThis.qingribuBridge;
  if (detectHostKind() !== DESKTOP_HOST_KIND || typeof bridge?.invoke !== 'function') return null;
  return desktopService(bridge);
}

// Told after each backup written, so a shown list can be read again.
export function onBackupsChanged(listener) {
  changeListeners.add(listener);
  return () => changeListeners.delete(listener);
}

// Tests: a bridge stand-in (the host's commands), or undefined to detect the host again.
export function useBackupBridgeForTests(bridge) {
  replaced = bridge === undefined ? undefined : bridge === null ? null : desktopService(bridge);
}
