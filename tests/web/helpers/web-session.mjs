// The web edition in Chromium: builds it into out/web-tests/NAME (a version of its own when asked),
// serves it under a sub-path on loopback with the headers of its own headers file, and opens
// pages each in a browser of its own on a fresh profile (so each starts with no worker, no cache
// and empty storage). A profile on disk, not a private context: a private one cannot install apps.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { bundleWeb } from '../../../build/bundle-web.mjs';
import { serveWebFolder } from '../../../tools/serve-web/static-server.mjs';
import { CHROMIUM_ARGS, CHROMIUM_PATH, screenshotPath } from '../../browser/helpers/browser-session.mjs';

export const ROOT = fileURLToPath(new URL('../../../', import.meta.url));
export const SUB_PATH = '/anything/qingribu/';
export { screenshotPath };

export function buildEdition(name, { version } = {}) {
  return bundleWeb({ out: path.join(ROOT, 'out', 'web-tests', name), version });
}

export async function startWebSession() {
  const servers = new Set();
  const contexts = new Set();
  const profiles = [];
  return {
    // A server of the test's own for a built folder; setRoot on it deploys another build.
    async serve(root) {
      const server = await serveWebFolder({ root, base: SUB_PATH });
      servers.add(server);
      return server;
    },
    // A page at the app's start address. storage: local-storage items seeded once per context
    // (a reload keeps what the page wrote); permissions: granted to the server's origin;
    // beforeLoad(page): what to set up before the page first loads (its clock, its quota); url:
    // another address on the server to start at (one with a fragment, say).
    async open(server, { width = 1024, height = 720, storage, permissions = [], init, beforeLoad, url = server.url } = {}) {
      const profile = mkdtempSync(path.join(tmpdir(), 'qingribu-web-'));
      profiles.push(profile);
      const context = await chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS, viewport: { width, height },
      });
      contexts.add(context);
      if (permissions.length) await context.grantPermissions(permissions, { origin: new URL(server.url).origin });
      if (init) await context.addInitScript(init);
      if (storage) {
        await context.addInitScript((items) => {
          if (localStorage.getItem('__seeded')) return;
          localStorage.setItem('__seeded', '1');
          for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
        }, storage);
      }
      const page = context.pages()[0] ?? (await context.newPage());
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(String(error)));
      if (beforeLoad) await beforeLoad(page);
      await page.goto(url);
      return page;
    },
    async close() {
      for (const context of contexts) await context.close().catch(() => {});
      for (const server of servers) await server.close();
      for (const profile of profiles) rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until the offline worker controls the page (so everything is precached) and returns the
// names of the caches then.
export function untilWorkerControls(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
    }
    return caches.keys();
  });
}

// Evaluates `fn` (it may be async) in the page until `until(value)` holds; returns that value.
export async function pollPage(page, fn, until, { tries = 100, everyMs = 100 } = {}) {
  let value;
  for (let i = 0; i < tries; i += 1) {
    value = await page.evaluate(fn);
    if (until(value)) return value;
    await page.waitForTimeout(everyMs);
  }
  throw new Error(`gave up waiting; last value: ${JSON.stringify(value)}`);
}
