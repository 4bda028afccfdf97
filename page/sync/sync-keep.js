// This device's sync settings as kept in its storage: the space (id and manifest), the device's
// id and name, the merged state as a base (rewritten only when it is compacted) and the changes
// since (written at each sync that changed something), and the rows it edited that another device
// may yet delete; where the space is kept ("folder" or "server": the address itself is kept by
// the host or in the browser's IndexedDB) and the web edition's address for the join link when
// the family changed it. The base is stored before the changes that follow it: a stop between the two
// leaves older changes, which the base already holds.
import { storedSyncLog, storedSyncSettings } from '../records/persist.js';
import { storeSyncLog, storeSyncSettings } from '../records/write.js';
import { fromBase64, toBase64 } from './bytes.js';
import { isSpaceId } from './space-names.js';

const bytesOr = (text, fallback) => {
  try {
    return typeof text === 'string' ? fromBase64(text) : fallback;
  } catch {
    return fallback;
  }
};

// The kept state and the log are read out on first use: a start reads the settings before its
// first view is painted, and needs the state (a third of a megabyte of base64 for years of
// records) only once the sync begins, after it.
export function loadSyncSettings() {
  const value = storedSyncSettings();
  if (!value || !isSpaceId(value.spaceId) || !isSpaceId(value.deviceId) || typeof value.manifestText !== 'string') return null;
  let read = null;
  const kept = () => {
    if (read) return read;
    const log = storedSyncLog();
    const deltas = Array.isArray(log?.deltas) ? log.deltas.map((text) => bytesOr(text, null)).filter(Boolean) : [];
    const touched = Array.isArray(log?.touched) ? log.touched.filter((id) => typeof id === 'string') : [];
    read = { kept: { base: bytesOr(value.state, null), deltas }, touched };
    return read;
  };
  return {
    space: { spaceId: value.spaceId, manifestText: value.manifestText },
    deviceId: value.deviceId,
    deviceName: typeof value.deviceName === 'string' ? value.deviceName : '',
    where: value.where === 'server' ? 'server' : 'folder',
    webEditionUrl: typeof value.webEditionUrl === 'string' ? value.webEditionUrl : null,
    get kept() {
      return kept().kept;
    },
    get touched() {
      return kept().touched;
    },
  };
}

const settingsValue = ({ space, deviceId, deviceName, where, webEditionUrl }, base) => ({
  spaceId: space.spaceId,
  manifestText: space.manifestText,
  deviceId,
  deviceName,
  where: where === 'server' ? 'server' : 'folder',
  ...(webEditionUrl ? { webEditionUrl } : {}),
  state: toBase64(base),
});

// Returns false when storage refused.
export function keepSyncSettings(settings, { base, deltas }, touched) {
  if (settings.keptBase !== base) {
    if (!storeSyncSettings(settingsValue(settings, base))) return false;
    settings.keptBase = base;
  }
  return storeSyncLog({ deltas: deltas.map(deltaText), touched });
}

// A change is kept at every sync until the next compaction: its text is made once.
const deltaTexts = new WeakMap();

function deltaText(delta) {
  let text = deltaTexts.get(delta);
  if (text === undefined) {
    text = toBase64(delta);
    deltaTexts.set(delta, text);
  }
  return text;
}

// The settings again after one of them changed (the web edition's address), with the base kept.
export function keepChangedSyncSettings(settings) {
  const base = settings.keptBase ?? settings.kept?.base;
  return base ? storeSyncSettings(settingsValue(settings, base)) : false;
}

export const forgetSyncSettings = () => storeSyncSettings(null);
