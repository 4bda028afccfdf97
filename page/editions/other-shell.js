// A shell of another kind that preloads the page (it says so by its globals): its version and the
// update check as under the desktop host, but no backups and no desktop card.
import { raiseInWindow } from '../reminders/fire-alarm.js';
import { lookupVersion } from '../updates/version-lookup.js';

export function otherShellEdition(kind) {
  return {
    backupStore: null,
    raiseNotification: raiseInWindow,
    version: { kind, checksForUpdates: true, lookup: lookupVersion },
    desktopCard: null,
    sync: { transports: {}, keys: null },
    start() {},
  };
}
