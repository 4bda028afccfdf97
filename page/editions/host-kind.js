// Which kind of host runs the page: sent to the update service as the platform and shown beside
// the version. The first match wins; a failing detection counts as the plain web. Read once, by
// choose-edition.js.
import { globalVersionText } from '../updates/version-lookup.js';

export const DESKTOP_HOST_KIND = 'gtk';

export function detectHostKind() {
  try {
    if (globalThis.qingribuBridge || globalThis.qingribu) return DESKTOP_HOST_KIND;
    if (globalThis.Capacitor?.isNativePlatform?.() === true) return 'android';
    if (String(globalThis.navigator?.userAgent ?? '').includes('Electron') || globalVersionText() !== '') {
      return 'electron';
    }
  } catch {
    // fall through to the plain web
  }
  return 'web';
}
