// The desktop edition: the page in the GTK host's window. The host keeps the backups in its folder,
// serves notifications through the window's own constructor, tells its version, holds the
// desktop card's switches and watches the free space of the records' disk.
import { desktopBackupStore } from '../backups/desktop-backup-store.js';
import * as desktopHost from '../desktop/desktop-host.js';
import { watchDiskRoom } from '../desktop/disk-room.js';
import { raiseInWindow } from '../reminders/fire-alarm.js';
import { lookupVersion } from '../updates/version-lookup.js';
import { folderTransport } from '../sync/folder-transport.js';
import { keyringKeyStore } from '../sync/key-store.js';
import { serverTransport } from '../sync/server-transport.js';
import { hostDavRequest } from '../sync/dav-requests.js';
import { hostServerAccount } from '../sync/server-account.js';
import { webEditionUrl } from '../foundation/build-settings.js';
import { DESKTOP_HOST_KIND } from './host-kind.js';

function desktopSync(invoke) {
  return {
    transports: { folder: folderTransport(invoke), server: serverTransport(hostDavRequest(invoke), hostServerAccount(invoke)) },
    keys: keyringKeyStore(invoke),
    webEdition: { url: webEditionUrl(), editable: true },
  };
}

export function desktopEdition() {
  const bridge = globalThis.qingribuBridge;
  return {
    // Without the bridge's calls (a host page script that did not load) the page keeps no backups.
    backupStore: typeof bridge?.invoke === 'function' ? desktopBackupStore(bridge) : null,
    raiseNotification: raiseInWindow,
    version: { kind: DESKTOP_HOST_KIND, checksForUpdates: true, lookup: lookupVersion },
    desktopCard: desktopHost,
    // Sync through a folder or a WebDAV server the host keeps (it makes the requests and keeps the
    // password), the key in the user's keyring; the join link leads to the web edition's address
    // the build names.
    sync: typeof bridge?.invoke === 'function' ? desktopSync((command, args) => bridge.invoke(command, args)) : { transports: {}, keys: null },
    // Watching that the disk holding the records can take them: the web view would otherwise lose
    // writes to a full disk without a word.
    start() {
      if (typeof bridge?.invoke !== 'function') return;
      watchDiskRoom({ ask: (bytes) => bridge.invoke('plugin:storage|room', { bytes }) });
    },
  };
}
