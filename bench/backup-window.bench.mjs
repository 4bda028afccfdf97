#!/usr/bin/env node
// What an automatic backup costs, in the real window: the export text built in the page, handed
// over the bridge and written by the host (temporary file, flushed, renamed, old ones rotated
// away), and the list read back. Data sets: a new user's week (the baseline), three years and
// six years of records (bench/lib/large-data.mjs). A bridge call that does nothing (the version) is
// timed alongside, as the fixed cost of any command.
//
// Usage: node bench/backup-window.bench.mjs [--rounds 5] [--reps 7]
//        (starts itself on a private desktop session; needs scripts/build.sh test)
import os from 'node:os';
import { parseArgs } from 'node:util';
import { launchApp, evaluate } from '../tests/e2e/helpers/app.mjs';
import { FILE_MEMBERS, STORAGE_KEYS } from '../page/records/keys.js';
import { inDesktopSession } from './lib/app-start.mjs';
import { startOnRecords } from './lib/seed-profile.mjs';
import { largeRecords, presetRecords, storageEntries } from './lib/large-data.mjs';
import { median, table } from './lib/report.mjs';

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

// Runs in the page (serialised). The export text is built as the page's export builds it (the
// bundle does not expose its modules): the stored members in the file's order, indented by two.
async function measureInPage({ reps, members, keys }) {
  const invoke = (cmd, args) => window.qingribuBridge.invoke(cmd, args);
  const samples = { text: [], write: [], list: [], version: [] };
  let size = 0;
  for (let i = 0; i < reps; i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 30));
    let start = performance.now();
    const file = { _type: 'qingribu_settings_export', _v: 1 };
    for (const member of members) file[member] = JSON.parse(localStorage.getItem(keys[member]) ?? 'null');
    const content = JSON.stringify(file, null, 2);
    samples.text.push(performance.now() - start);
    start = performance.now();
    const entry = await invoke('plugin:backups|write', { reason: 'before-import', content });
    samples.write.push(performance.now() - start);
    size = entry.size;
    start = performance.now();
    await invoke('plugin:backups|list', {});
    samples.list.push(performance.now() - start);
    start = performance.now();
    await invoke('plugin:app|version', {});
    samples.version.push(performance.now() - start);
  }
  return { samples, size };
}

const ms = (value) => `${value.toFixed(1)} ms`;

async function main() {
  const { rounds, reps } = options(process.argv.slice(2));
  const today = new Date();
  const sets = { presets: presetRecords({ today }), large: largeRecords(1, { today }), double: largeRecords(2, { today }) };
  const names = Object.keys(sets);
  const load = [os.loadavg()];
  const app = await launchApp();
  // set → label → medians of each round
  const results = Object.fromEntries(names.map((n) => [n, { text: [], write: [], list: [], version: [] }]));
  const sizes = {};
  try {
    await app.driver.manage().setTimeouts({ script: 600000 });
    for (let round = 0; round < rounds; round += 1) {
      const order = names.map((_, i) => names[(i + round) % names.length]);
      for (const name of order) {
        await startOnRecords(app.driver, storageEntries(sets[name]));
        const { samples, size } = await evaluate(app.driver, measureInPage, { reps, members: FILE_MEMBERS, keys: STORAGE_KEYS });
        sizes[name] = size;
        for (const [label, values] of Object.entries(samples)) results[name][label].push(median(values));
      }
      load.push(os.loadavg());
      process.stderr.write('.');
    }
  } finally {
    await app.close();
  }
  process.stderr.write('\n');

  const m = (name, label) => median(results[name][label]);
  const rows = ['text', 'write', 'list', 'version'].map((label) => [
    label,
    ...names.map((n) => ms(m(n, label))),
    (m('large', label) / m('presets', label)).toFixed(2),
    (m('double', label) / m('large', label)).toFixed(2),
  ]);
  rows.push(['size', ...names.map((n) => `${(sizes[n] / 1024).toFixed(1)} KB`), (sizes.large / sizes.presets).toFixed(1), (sizes.double / sizes.large).toFixed(2)]);
  rows.push(['write/version', ...names.map((n) => (m(n, 'write') / m(n, 'version')).toFixed(1)), '', '']);
  console.log(`backup-window: ${rounds} rounds × ${reps} backups per data set; medians of the rounds' medians`);
  console.log(table(rows, ['', ...names, 'large/presets', 'double/large']));
  console.log(`load average (1 min) per round: ${load.map((l) => l[0].toFixed(2)).join(' ')}`);
  console.log('text: the export text built in the page; write: the bridge round trip of plugin:backups|write');
  console.log('(host: check, temporary file, fsync, rename, rotation); list: plugin:backups|list with up to');
  console.log('20 kept backups of that size; version: a command that does nothing, the bridge alone.');
}

inDesktopSession(import.meta.url, main, 'backup-window');
