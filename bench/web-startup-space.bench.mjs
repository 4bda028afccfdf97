#!/usr/bin/env node
// The web edition's start-up in Chromium with a sync space on a WebDAV server set up (a real Apache
// on loopback, CORS for the edition's origin) against the same edition without one. Each profile
// is a browser profile of its own, set up once through the "同步" card and then loaded again round
// by round (the offline worker in control, as on a phone that has opened it before); the two take
// turns. Figures: the page's own marks from the navigation's start — "qingribu:ready" (every start-up
// step done) and "qingribu:painted" (the first Today view on screen).
//
// Usage: node bench/web-startup-space.bench.mjs [--rounds 15]
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { bundleWeb } from '../build/bundle-web.mjs';
import { serveWebFolder } from '../tools/serve-web/static-server.mjs';
import { CHROMIUM_ARGS, CHROMIUM_PATH } from '../tests/browser/helpers/browser-session.mjs';
import { setUpServerSync, untilDevices, webDevice } from '../tests/e2e/helpers/dav-sync.mjs';
import { startWebdav } from '../tests/servers/webdav-apache.mjs';
import { median, table } from './lib/report.mjs';

const ROOT = fileURLToPath(new URL('../', import.meta.url));
const { values } = parseArgs({ args: process.argv.slice(2), options: { rounds: { type: 'string', default: '15' } } });
const rounds = Number(values.rounds);
if (!(Number.isInteger(rounds) && rounds > 0)) throw new Error('--rounds takes a whole number above 0');

const USER = 'mama';
const PASSWORD = 'bench-web-密码';
const PROFILE = JSON.stringify({ name: '小明' });

async function openProfile(site, dir) {
  const context = await chromium.launchPersistentContext(dir, { executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS, viewport: { width: 1024, height: 720 } });
  await context.addInitScript((profile) => {
    if (!localStorage.getItem('qingribu_profile_v1')) localStorage.setItem('qingribu_profile_v1', profile);
  }, PROFILE);
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(site.url);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
  });
  return { context, page };
}

// One load of the page, to its first view painted; the marks' times from the navigation's start.
async function load(page) {
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName('qingribu:painted').length > 0, null, { timeout: 60000 });
  return page.evaluate(() => ({
    ready: performance.getEntriesByName('qingribu:ready')[0].startTime,
    painted: performance.getEntriesByName('qingribu:painted')[0].startTime,
  }));
}

async function main() {
  const built = await bundleWeb({ out: path.join(ROOT, 'out', 'bench-web', 'startup-space') });
  const site = await serveWebFolder({ root: built.out, base: '/qingribu/' });
  const apache = await startWebdav({ cors: new URL(site.url).origin, users: { [USER]: PASSWORD } });
  const dirs = [mkdtempSync(path.join(os.tmpdir(), 'qingribu-bench-web-')), mkdtempSync(path.join(os.tmpdir(), 'qingribu-bench-web-'))];
  const opened = [];
  try {
    const none = await openProfile(site, dirs[0]);
    const space = await openProfile(site, dirs[1]);
    opened.push(none, space);
    const device = webDevice(space.page);
    await setUpServerSync(device, { mode: 'create', url: `${apache.url}space/`, user: USER, password: PASSWORD, name: '妈妈的手机' });
    await untilDevices(device, 1);
    const samples = { none: [], space: [] };
    for (let round = 0; round < rounds + 1; round += 1) {
      const order = round % 2 ? [['space', space], ['none', none]] : [['none', none], ['space', space]];
      for (const [name, { page }] of order) {
        const figures = await load(page);
        if (round > 0) samples[name].push(figures);
      }
    }
    const at = (name, mark) => median(samples[name].map((figures) => figures[mark]));
    const ratio = (mark) => (at('space', mark) / at('none', mark)).toFixed(3);
    console.log(
      table(
        [
          ['start-up steps done (ms)', at('none', 'ready').toFixed(1), at('space', 'ready').toFixed(1), ratio('ready')],
          ['first Today view painted (ms)', at('none', 'painted').toFixed(1), at('space', 'painted').toFixed(1), `${ratio('painted')} (goal ≤ 1.05)`],
        ],
        ['web edition, median of ' + rounds, 'no space', 'space on WebDAV', 'space / none'],
      ),
    );
  } finally {
    for (const { context } of opened) await context.close().catch(() => {});
    await apache.stop();
    await site.close();
    for (const dir of dirs) rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`web-startup-space: ${error.message}`);
  process.exit(1);
});
