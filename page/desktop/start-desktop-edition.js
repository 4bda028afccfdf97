// What only the desktop edition does at start: watch that the disk holding the records can take
// them (the web view would otherwise lose writes to a full disk without a word).
import { askDiskRoom } from './desktop-host.js';
import { watchDiskRoom } from './disk-room.js';

export function startDesktopEdition() {
  if (typeof globalThis.qingribuBridge?.invoke !== 'function') return;
  watchDiskRoom({ ask: askDiskRoom });
}
