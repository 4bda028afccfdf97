// The running version: the host's answer, else the page's own.
import { asText } from '../foundation/record-values.js';

// The app's version, compiled into the page by the bundler (tests set the same global).
const BUILT_IN_VERSION = typeof __BUILT_IN_VERSION__ === 'string' ? __BUILT_IN_VERSION__ : '';

// Where no host is asked: the page's own version, at once.
export function builtInVersion(callback) {
  callback(BUILT_IN_VERSION);
}

// A shell that preloads the page may announce its version as this global text.
export function globalVersionText() {
  const value = globalThis.APP_VERSION;
  return typeof value === 'string' ? value : '';
}

function fallbackVersion() {
  return globalVersionText() || BUILT_IN_VERSION;
}

// Calls `callback` once with the version text: the host's answer when it offers its version
// service, else — or when that answer is empty or the request fails — the fallback.
export function lookupVersion(callback) {
  let app;
  try {
    app = globalThis.qingribu?.app;
  } catch {
    app = undefined;
  }
  if (typeof app?.getVersion !== 'function') {
    callback(fallbackVersion());
    return;
  }
  let answer;
  try {
    answer = Promise.resolve(app.getVersion());
  } catch {
    callback(fallbackVersion());
    return;
  }
  answer.then(
    (version) => callback(asText(version) || fallbackVersion()),
    () => callback(fallbackVersion()),
  );
}
