// The names of a sync space folder: one manifest and one file per device. Nothing else in the
// folder is ever read or written.
export const MANIFEST_NAME = 'qingribu-space.json';

const HEX_ID = /^[0-9a-f]{32}$/;
const DEVICE_FILE = /^device-([0-9a-f]{32})\.qsync$/;

export function isSpaceId(text) {
  return typeof text === 'string' && HEX_ID.test(text);
}

export function deviceFileName(deviceId) {
  if (!isSpaceId(deviceId)) throw new Error('设备编号无效');
  return `device-${deviceId}.qsync`;
}

// The device id in a device file's name, or null for any other name.
export function deviceIdOfName(name) {
  const match = typeof name === 'string' ? DEVICE_FILE.exec(name) : null;
  return match ? match[1] : null;
}

// 32 lowercase hex digits from the system's random source: space ids and device ids.
export function randomHexId(random = globalThis.crypto) {
  const bytes = random.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}
