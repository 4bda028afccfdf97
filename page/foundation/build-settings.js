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

// Where the web edition lives, for the link that lets another device join a sync space: a build
// setting as well (esbuild define __WEB_EDITION_URL__, from QINGRIBU_WEB_EDITION_URL), which a
// family can change on the "同步" card to its own copy.
const WEB_EDITION_URL = 'https://qingribu.app/web/';

export function webEditionUrl() {
  return typeof __WEB_EDITION_URL__ !== 'undefined' ? String(__WEB_EDITION_URL__) : WEB_EDITION_URL;
}
