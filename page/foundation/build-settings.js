// Addresses of the makers' own web site and services; the only configurable values outside the data.
export const FEEDBACK_URL = 'https://qingribu.app/feedback';

// The update service: scheme, host and port are a build setting, the path is fixed. Change the
// default here, or compile another address into the bundle (esbuild define __UPDATE_SERVICE_URL__,
// set by QINGRIBU_UPDATE_SERVICE_URL when the page is bundled). A bundle without that define reads
// a page global of the same name, which is how tests point the page at their loopback service.
const UPDATE_SERVICE_URL = 'https://update.qingribu.app';
const UPDATE_CHECK_PATH = '/api/update/check';

export function updateCheckUrl() {
  const base = typeof __UPDATE_SERVICE_URL__ !== 'undefined' ? String(__UPDATE_SERVICE_URL__) : UPDATE_SERVICE_URL;
  return base.replace(/\/+$/, '') + UPDATE_CHECK_PATH;
}
