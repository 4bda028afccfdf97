// What differs between the editions, decided once at start-up from the host kind: each edition's
// file builds the same set of services, and start-up hands each subsystem its own.
//   backupStore        the automatic backups' store (write, list, read, openFolder), or null
//   raiseNotification  how a reminder's notification is raised
//   version            { kind, checksForUpdates, lookup(callback) }: the version label and check
//   desktopCard        the desktop card's host calls (readSwitches, setSwitch, quitApp), or null
//   sync               { transports: { folder?, server? } (each with list, read, writeOwn, watch, …),
//                      keys: a key store or null, webEdition, keptInBrowser, takeJoinLink }
//   start()            what only this edition does at start
import { desktopEdition } from './desktop.js';
import { DESKTOP_HOST_KIND, detectHostKind } from './host-kind.js';
import { otherShellEdition } from './other-shell.js';
import { webEdition } from './web.js';

export function chooseEdition(kind = detectHostKind()) {
  if (kind === DESKTOP_HOST_KIND) return desktopEdition();
  if (kind === 'web') return webEdition();
  return otherShellEdition(kind);
}
