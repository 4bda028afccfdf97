// Installs a jsdom window's globals (document, window, localStorage, …) for page modules,
// which read them at call time. Returns the JSDOM so a test can inspect or replace it.
import { JSDOM } from 'jsdom';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { appVersion } from '../../../build/app-version.mjs';
import { useBackupStore } from '../../../page/backups/backup-service.js';

// The bundler compiles the app's version into the page; unbundled modules read this global instead.
globalThis.__BUILT_IN_VERSION__ = appVersion();

const PAGE_DOCUMENT = fileURLToPath(new URL('../../../page/index.html', import.meta.url));
const GLOBALS = ['window', 'document', 'localStorage', 'navigator', 'HTMLElement', 'Element', 'Node',
  'Event', 'CustomEvent', 'MouseEvent', 'getComputedStyle', 'requestAnimationFrame', 'alert', 'confirm', 'DOMParser'];

// html: mark-up of the body, or the real page document when omitted. scripts: let scripts and
// inline handlers in mark-up run (the page's own script tags are still left out), so a test can
// tell whether injected mark-up would run.
export function installDom({ html, url = 'app://qingribu/index.html', scripts = false } = {}) {
  const markup = html ?? readFileSync(PAGE_DOCUMENT, 'utf8').replace(/<script[^>]*><\/script>/g, '');
  const dom = new JSDOM(markup.includes('<html') ? markup : `<!doctype html><html><body>${markup}</body></html>`, {
    url: url.startsWith('app:') ? 'https://qingribu.test/index.html' : url,
    pretendToBeVisual: true,
    ...(scripts ? { runScripts: 'dangerously' } : {}),
  });
  // jsdom has no IndexedDB, where the web edition keeps its backups: here the page keeps none
  // unless a test gives it a store after this (tests/page/data-backups.test.js does).
  useBackupStore(null);
  for (const name of GLOBALS) {
    const value = dom.window[name];
    Object.defineProperty(globalThis, name, {
      value: typeof value === 'function' && /^[a-z]/.test(name) ? value.bind(dom.window) : value,
      configurable: true,
      writable: true,
    });
  }
  return dom;
}
