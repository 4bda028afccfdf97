#!/usr/bin/env node
// Cost of the reading tab as the log grows: one renderReadingTab and one log-entry submission
// (append, store the whole log, redraw) with 500, 1,000 and 2,000 log entries over 20 plans, on
// the real page document (jsdom). The sizes alternate batch by batch, so drift of the machine hits
// all alike. The cost should grow linearly with the log: 2,000/1,000 near 2.
//
// Usage: node bench/reading.bench.mjs [--batches 21] [--batch-ms 60]
import os from 'node:os';
import { performance } from 'node:perf_hooks';
import { installDom } from '../tests/page/helpers/dom-env.js';
import { AppState } from '../page/records/app-state.js';
import { setClock } from '../page/foundation/clock.js';
import { addDays, formatDate } from '../page/foundation/dates.js';
import { renderReadingTab } from '../page/reading/reading-view.js';
import { addLogEntry } from '../page/reading/reading-wiring.js';
import { batchOptions, compareSets, micro } from './lib/cpu-timing.mjs';
import { table } from './lib/report.mjs';

const WARM_UP_MS = 3000;

const options = (argv) => batchOptions(argv, { batches: 21, batchMs: 60 });

const TODAY = new Date(2026, 7, 20, 20, 0, 0);
const PLAN_COUNT = 20;
const SIZES = [500, 1000, 2000];
const MODES = ['pages', 'chapters', 'time'];

// 20 plans: 15 in progress (totals far above what is logged), 5 marked finished.
function plans() {
  return Array.from({ length: PLAN_COUNT }, (_, i) => ({
    id: `book${i + 1}`,
    name: `第${i + 1}本书 <插图版> & "注音"`,
    mode: MODES[i % 3],
    daily: 10,
    total: 1_000_000,
    startDate: '2026-06-01',
    ...(i % 4 === 3 ? { finishDate: '2026-08-01' } : {}),
  }));
}

// `count` entries spread over the plans and over the days back from today, a few per day.
function log(count) {
  return Array.from({ length: count }, (_, i) => ({
    bookId: `book${(i * 7) % PLAN_COUNT + 1}`,
    date: formatDate(addDays(TODAY, -Math.floor(i / 3))),
    amount: 1 + (i % 17),
  }));
}

const SETS = Object.fromEntries(SIZES.map((size) => [size, { readingPlans: plans(), reading: log(size) }]));

function use(size) {
  Object.assign(AppState, SETS[size]);
}

// One submission of the entry form, then the entry is taken out again so the log keeps its size.
function submitOnce() {
  document.getElementById('readBook').value = 'book1';
  document.getElementById('readAmount').value = '5';
  if (!addLogEntry()) throw new Error('the entry was refused');
  AppState.reading.pop();
}

const OPERATIONS = [
  ['renderReadingTab', renderReadingTab],
  ['log-entry submission', submitOnce],
];

function main() {
  const { batches, batchMs } = options(process.argv.slice(2));
  installDom();
  window.alert = (message) => {
    throw new Error(`unexpected alert: ${message}`);
  };
  setClock(() => TODAY.getTime());

  for (const size of SIZES) {
    use(size);
    renderReadingTab();
    const rows = document.querySelectorAll('#readLogList .read-log-item').length;
    const now = document.querySelectorAll('#readingNow .rn-item').length;
    if (rows !== size || now !== 15) throw new Error(`size ${size}: drew ${rows} log rows and ${now} plans in progress`);
  }

  const started = performance.now();
  const rows = [];
  for (const [label, fn] of OPERATIONS) {
    // A drawing of 2,000 rows takes jsdom most of a second: one call per batch is enough there.
    const s = compareSets({ names: SIZES, use, fn, batches, batchMs, warmUpMs: WARM_UP_MS, minIterations: 1 });
    rows.push([
      label,
      ...SIZES.flatMap((size) => [micro(s[size].median), `${(s[size].spread * 100).toFixed(0)}%`]),
      (s[1000].median / s[500].median).toFixed(2),
      (s[2000].median / s[1000].median).toFixed(2),
    ]);
  }

  console.log(
    `Reading tab, node ${process.version}, jsdom; median of ${batches} batches of ~${batchMs} ms CPU each, ` +
      'CPU time per operation in microseconds (IQR as % of the median).',
  );
  console.log(`${PLAN_COUNT} plans (15 in progress, 5 finished); log of 500, 1,000 and 2,000 entries.\n`);
  console.log(table(rows, ['operation', '500 us', 'IQR', '1000 us', 'IQR', '2000 us', 'IQR', '1000/500', '2000/1000']));
  console.log(`\n(${((performance.now() - started) / 1000).toFixed(1)} s of measuring, load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
  setClock(null);
}

main();
