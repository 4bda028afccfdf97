#!/usr/bin/env node
// Time the page's start-up sequence takes in the real host (the WebKitGTK window of the test
// build, driven by WebDriver), against what comes before it in the same page load: fetching and
// parsing the document and loading and evaluating the module up to its first statement.
//
//   start-up   performance.measure between the marks 'qingribu:start' (first statement of the
//              module's body) and 'qingribu:ready' (after the last start-up step)
//   baseline   navigation start → 'qingribu:start' (document + module loading)
//   also       DOMContentLoaded (end of its handlers) and the load event's end
//
// Each run starts the app afresh on the same session profile; a first start is discarded (cold
// caches, profile folders being created).
//
// Usage: scripts/with-desktop-session.sh node bench/page-startup.bench.mjs [--runs 7]
//        (QINGRIBU_APP=<executable> picks another test build than out/test/host/gtk/qingribu)
import os from 'node:os';
import { appBinary, evaluate, launchApp } from '../tests/e2e/helpers/app.mjs';
import { sessionPaths, waitFor } from '../tests/e2e/helpers/session.mjs';
import { median, table } from './lib/report.mjs';

function options(argv) {
  const o = { runs: 7 };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], Number(argv[i + 1])];
    if (flag === '--runs' && Number.isInteger(value) && value >= 5) o.runs = value;
    else throw new Error(`unknown or bad option ${argv[i]} ${argv[i + 1] ?? ''} (--runs needs at least 5)`);
  }
  return o;
}

// Runs in the page: the marks, one measure between them, and the navigation timing, all in ms
// from the navigation start (the page's time origin).
function readTimings() {
  const mark = (name) => performance.getEntriesByName(name, 'mark')[0] ?? null;
  const start = mark('qingribu:start');
  const ready = mark('qingribu:ready');
  if (!start || !ready) {
    // The module runs before DOMContentLoaded: once the document is complete, a missing mark stays missing.
    const missing = [!start && 'qingribu:start', !ready && 'qingribu:ready'].filter(Boolean);
    return { missing, final: document.readyState === 'complete' };
  }
  performance.clearMeasures('qingribu:startup');
  const measured = performance.measure('qingribu:startup', 'qingribu:start', 'qingribu:ready');
  const startup = (measured ?? performance.getEntriesByName('qingribu:startup', 'measure')[0]).duration;
  const nav = performance.getEntriesByType('navigation')[0];
  // The clock's resolution in this web view: the smallest step performance.now() makes.
  let step = Infinity;
  for (let i = 0, last = performance.now(); i < 20000 && step === Infinity; i += 1) {
    const t = performance.now();
    if (t !== last) step = t - last;
    last = t;
  }
  return {
    loading: start.startTime,
    startup,
    domContentLoaded: nav ? nav.domContentLoadedEventEnd : null,
    loaded: nav ? nav.loadEventEnd : null,
    step,
  };
}

async function oneStart() {
  const app = await launchApp();
  try {
    const timings = await waitFor(
      async () => {
        const t = await evaluate(app.driver, readTimings);
        if (t.missing) return t.final ? t : false;
        return t.loaded ? t : false; // the load event's end is filled in after its handlers
      },
      { timeoutMs: 15000, what: 'the start-up marks and the load event' },
    );
    if (timings.missing) {
      throw new Error(
        `the page has no mark ${timings.missing.join(', ')}: rebuild the test build with ` +
          'scripts/build.sh test (or point QINGRIBU_APP at a current one)',
      );
    }
    return timings;
  } finally {
    await app.close();
  }
}



async function main() {
  const { runs } = options(process.argv.slice(2));
  sessionPaths(); // a clear message when run outside the desktop session
  const binary = appBinary();
  console.error(`first start (discarded): ${binary}`);
  await oneStart();
  const samples = [];
  for (let i = 0; i < runs; i += 1) {
    samples.push(await oneStart());
    console.error(`run ${i + 1}/${runs}: start-up ${samples.at(-1).startup.toFixed(1)} ms`);
  }

  const figure = (key) => median(samples.map((s) => s[key]));
  const ms = (v) => (v === null || Number.isNaN(v) ? '—' : v.toFixed(1));
  const range = (key) => {
    const values = samples.map((s) => s[key]);
    return `${ms(Math.min(...values))}–${ms(Math.max(...values))}`;
  };
  const startup = figure('startup');
  const rows = [
    ['document + module loading (nav start → start mark)', 'loading'],
    ['start-up sequence (start mark → ready mark)', 'startup'],
    ['DOMContentLoaded (end of its handlers)', 'domContentLoaded'],
    ['load event end', 'loaded'],
  ].map(([label, key]) => [label, ms(figure(key)), range(key), key === 'startup' ? '' : (startup / figure(key)).toFixed(3)]);

  console.log(
    `Page start-up in the real host, ${runs} starts (after one discarded), medians in ms from the ` +
      `navigation start; clock step in the page ${ms(median(samples.map((s) => s.step)) * 1000)} us.`,
  );
  console.log(`load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores.\n`);
  console.log(table(rows, ['phase', 'median', 'min–max', 'start-up / this']));
}

main().catch((error) => {
  console.error(error.stack ?? String(error));
  process.exit(1);
});
