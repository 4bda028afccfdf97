// This device's sync settings as kept in its storage: the space (id and manifest), the device's
// id and name, the merged state, and the rows it edited that another device may yet delete.
import { storedSyncSettings } from '../records/persist.js';
import { storeSyncSettings } from '../records/write.js';
import { fromBase64, toBase64 } from './bytes.js';
import { isSpaceId } from './space-names.js';

export function loadSyncSettings() {
  const value = storedSyncSettings();
  if (!value || !isSpaceId(value.spaceId) || !isSpaceId(value.deviceId) || typeof value.manifestText !== 'string') return null;
  let state = null;
  try {
    state = typeof value.state === 'string' ? fromBase64(value.state) : null;
  } catch {
    state = null;
  }
  return {
    space: { spaceId: value.spaceId, manifestText: value.manifestText },
    deviceId: value.deviceId,
    deviceName: typeof value.deviceName === 'string' ? value.deviceName : '',
    state,
    touched: Array.isArray(value.touched) ? value.touched.filter((id) => typeof id === 'string') : [],
  };
}

export function keepSyncSettings({ space, deviceId, deviceName }, state, touched) {
  return storeSyncSettings({
    spaceId: space.spaceId,
    manifestText: space.manifestText,
    deviceId,
    deviceName,
    state: toBase64(state),
    touched,
  });
}

export const forgetSyncSettings = () => storeSyncSettings(null);
