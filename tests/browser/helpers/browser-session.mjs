// One Chromium + one dist/ server per test file. Every page gets a fresh context, so its local
// storage starts empty unless the test seeds it.
import { chromium } from 'playwright-core';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { ensureDistBuilt, ROOT } from './dist-build.mjs';
import { serveDist } from './serve-dist.mjs';

export const CHROMIUM_PATH = '/usr/bin/chromium';
export const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
export const SCREENSHOT_DIR = path.join(ROOT, 'artifacts', 'screenshots');

export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
}

export function screenshotPath(name) {
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  return path.join(SCREENSHOT_DIR, `${name}.png`);
}

// Builds dist/ when stale, serves it and launches Chromium. root: serve another folder instead.
export async function startBrowserSession({ root } = {}) {
  const server = await serveDist(root ?? ensureDistBuilt());
  const browser = await launchChromium();
  const contexts = new Set();
  return {
    browser,
    url: server.url,
    // Opens index.html at the given viewport. storage: local-storage items set before any
    // script of the page runs. init: extra init script (function or source) run before them.
    // Page errors are collected in page.errors so tests can assert a clean start.
    async openPage({ width = 1024, height = 768, storage, init, waitUntil = 'load', contextOptions = {} } = {}) {
      const context = await browser.newContext({ viewport: { width, height }, ...contextOptions });
      contexts.add(context);
      if (init) await context.addInitScript(init);
      if (storage) {
        await context.addInitScript((items) => {
          // Seed once per context so a reload keeps what the page itself wrote.
          if (sessionStorage.getItem('__seeded')) return;
          sessionStorage.setItem('__seeded', '1');
          for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
        }, storage);
      }
      const page = await context.newPage();
      page.errors = [];
      page.on('pageerror', (err) => page.errors.push(err));
      await page.goto(`${server.url}index.html`, { waitUntil });
      return page;
    },
    async close() {
      for (const context of contexts) await context.close().catch(() => {});
      await browser.close();
      await server.close();
    },
  };
}

// Opens a tab as a user does, then waits until the tab left is dropped: it keeps its boxes, out of
// sight and hidden from screen readers, until the next frame, and a check of the page as seen
// should not walk them.
export async function openTab(page, tab) {
  await page.click(`.nav-btn[data-tab="${tab}"]`);
  await page.waitForFunction(() => !document.querySelector('.tab-panel.leaving'));
}
