#!/usr/bin/env node
// What an automatic backup costs in the web edition, in Chromium: the export text built, the
// write into the origin's IndexedDB (one strict transaction: the new record in, the rotated-out
// ones removed), the list and the read of one backup back. Data sets: a new user's week (the
// baseline), three years and six years of records (bench/lib/large-data.mjs); they take turns, round
// by round, each round on a fresh profile. The page's own store module runs unbundled, served
// from the repository on loopback.
//
// Usage: node bench/backup-web.bench.mjs [--rounds 5] [--reps 7]
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { CHROMIUM_ARGS, CHROMIUM_PATH } from '../tests/browser/helpers/browser-session.mjs';
import { serveWebFolder } from '../tools/serve-web/static-server.mjs';
import { largeRecords, presetRecords } from './lib/large-data.mjs';
import { median, table } from './lib/report.mjs';

const ROOT = fileURLToPath(new URL('../', import.meta.url));
const BLANK = 'bench-blank.html';

function options(argv) {
  const { values } = parseArgs({
    args: argv,
    options: { rounds: { type: 'string', default: '5' }, reps: { type: 'string', default: '7' } },
  });
  const rounds = Number(values.rounds);
  const reps = Number(values.reps);
  if (!(Number.isInteger(rounds) && rounds > 0 && Number.isInteger(reps) && reps > 0)) {
    throw new Error('--rounds and --reps take whole numbers above 0');
  }
  return { rounds, reps };
}

// Runs in the page (serialised): the page's own modules, imported from the repository.
async function measureInPage({ reps, records }) {
  const { exportText } = await import('/page/settings-file/export-file.js');
  const { webBackupStore } = await import('/page/backups/web-backup-store.js');
  const store = webBackupStore();
  const samples = { text: [], write: [], list: [], read: [] };
  let size = 0;
  for (let i = 0; i < reps; i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 30));
    let start = performance.now();
    const content = exportText(records);
    samples.text.push(performance.now() - start);
    start = performance.now();
    const entry = await store.write('before-import', content);
    samples.write.push(performance.now() - start);
    size = entry.size;
    start = performance.now();
    await store.list();
    samples.list.push(performance.now() - start);
    start = performance.now();
    await store.read(entry.id);
    samples.read.push(performance.now() - start);
  }
  return { samples, size };
}

const ms = (value) => `${value.toFixed(1)} ms`;

async function main() {
  const { rounds, reps } = options(process.argv.slice(2));
  const today = new Date();
  const sets = { presets: presetRecords({ today }), large: largeRecords(1, { today }), double: largeRecords(2, { today }) };
  const names = Object.keys(sets);
  const labels = ['text', 'write', 'list', 'read'];
  const results = Object.fromEntries(names.map((n) => [n, Object.fromEntries(labels.map((l) => [l, []]))]));
  const sizes = {};
  const load = [os.loadavg()];
  const server = await serveWebFolder({ root: ROOT, base: '/' });
  try {
    for (let round = 0; round < rounds; round += 1) {
      const order = names.map((_, i) => names[(i + round) % names.length]);
      for (const name of order) {
        const profile = mkdtempSync(path.join(os.tmpdir(), 'qingribu-backup-web-'));
        const context = await chromium.launchPersistentContext(profile, { executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
        try {
          const page = context.pages()[0] ?? (await context.newPage());
          // A blank document of the server's origin, for the modules to run in.
          await page.route(`**/${BLANK}`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>bench</title>' }));
          await page.goto(server.url + BLANK);
          const { samples, size } = await page.evaluate(measureInPage, { reps, records: sets[name] });
          sizes[name] = size;
          for (const label of labels) results[name][label].push(median(samples[label]));
        } finally {
          await context.close();
          rmSync(profile, { recursive: true, force: true });
        }
      }
      load.push(os.loadavg());
      process.stderr.write('.');
    }
  } finally {
    await server.close();
  }
  process.stderr.write('\n');

  const m = (name, label) => median(results[name][label]);
  const rows = labels.map((label) => [
    label,
    ...names.map((n) => ms(m(n, label))),
    (m('large', label) / m('presets', label)).toFixed(2),
    (m('double', label) / m('large', label)).toFixed(2),
  ]);
  rows.push(['size', ...names.map((n) => `${(sizes[n] / 1024).toFixed(1)} KB`), (sizes.large / sizes.presets).toFixed(1), (sizes.double / sizes.large).toFixed(2)]);
  console.log(`backup-web: ${rounds} rounds × ${reps} backups per data set; medians of the rounds' medians`);
  console.log(table(rows, ['', ...names, 'large/presets', 'double/large']));
  console.log(`load average (1 min) per round: ${load.map((l) => l[0].toFixed(2)).join(' ')}`);
  console.log('text: the export text built; write: one strict IndexedDB transaction (the new backup in,');
  console.log('rotated ones out); list: the backups kept (--reps of them at most; their texts not read);');
  console.log("read: one backup's text back.");
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
