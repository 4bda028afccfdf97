#!/usr/bin/env node
// Cost of everything the page does with the user's records as they grow: the page start from
// stored records, every tab's drawing, one scheduler tick, two saves (a task ticked in the check
// tab; Save settings), one export and one import. Data sets (bench/lib/large-data.mjs): a new user's
// week of the presets, three years of use, and six years (twice the rows, log and check-ins).
// Measured on the real page document in jsdom, the sets alternating batch by batch; the last
// column shows how the cost grows with the data (2.00 is linear).
//
// Usage: node bench/scale.bench.mjs [--batches 7] [--batch-ms 100]
import os from 'node:os';
import { isDeepStrictEqual } from 'node:util';
import { performance } from 'node:perf_hooks';
import { installDom } from '../tests/page/helpers/dom-env.js';
import { setClock } from '../page/foundation/clock.js';
import { AppState } from '../page/records/app-state.js';
import { discardDraft } from '../page/records/draft.js';
import { loadRecords } from '../page/records/persist.js';
import { repairRecords } from '../page/records/repair.js';
import { redrawAll, redrawView, tabIds } from '../page/shell/views.js';
import { applyTextTable } from '../page/shell/text-apply.js';
import { renderCheck } from '../page/daily/check-view.js';
import { initTimer } from '../page/timer/timer-wiring.js';
import { drawFirstView } from '../page/first-draw.js';
import { openGuideWhenUnnamed } from '../page/onboarding/guide-wiring.js';
import { dueAlarms } from '../page/reminders/alarm-rules.js';
import { tickAlarms } from '../page/reminders/alarm-ticker.js';
import { renderSettingsPage } from '../page/settings/settings-view.js';
import { exportFileName, exportText } from '../page/settings-file/export-file.js';
import { parseSettingsFile } from '../page/settings-file/import-rules.js';
import { replaceWithImport } from '../page/settings-file/replace-with-file.js';
import { FILE_MIME_TYPE } from '../page/settings-file/settings-file.js';
import { TODAY, largeRecords, presetRecords, storageEntries } from './lib/large-data.mjs';
import { batchOptions, compareSets } from './lib/cpu-timing.mjs';
import { table } from './lib/report.mjs';

const options = (argv) => batchOptions(argv, { batches: 7, batchMs: 100 });

// 10:02:20 on the data's last day: no reminder's minute (all are multiples of 5), so every tick is
// the steady-state one, a pass over the list that fires nothing.
const NOW = TODAY.getTime() + (2 * 60 + 20) * 1000;

const SETS = { presets: presetRecords(), large: largeRecords(1), double: largeRecords(2) };
const NAMES = Object.keys(SETS);
const ENTRIES = Object.fromEntries(NAMES.map((name) => [name, storageEntries(SETS[name])]));
// The import reads each set's own export file, so it leaves the records as they were.
const FILES = Object.fromEntries(NAMES.map((name) => [name, exportText(SETS[name])]));

// Storage holds the set, as the page found it at its last start; the records are loaded from it.
function storeSet(name) {
  localStorage.clear();
  for (const [key, text] of ENTRIES[name]) localStorage.setItem(key, text);
  discardDraft();
  loadRecords();
}

// The data-dependent steps of page/main.js in its order; its wiring (one listener per concern,
// kept once per document) and timers were set up by the real start-up, imported once in main().
function pageStart() {
  discardDraft();
  loadRecords();
  initTimer();
  drawFirstView();
  openGuideWhenUnnamed();
  applyTextTable();
}

// The document as parsed, before the start-up drew anything: the mark-up of every element with an
// id and no such element inside (the page draws into those), and every such element's attributes.
let parsed = [];

function rememberParsed() {
  parsed = [...document.querySelectorAll('[id]')].map((element) => ({
    element,
    html: element.querySelector('[id]') ? null : element.innerHTML,
    attributes: [...element.attributes].map(({ name, value }) => [name, value]),
  }));
}

// Back to the document as parsed (drawing into it again costs what the first drawing costs).
function backToParsed() {
  for (const { element, html, attributes } of parsed) {
    if (html !== null) element.innerHTML = html;
    for (const { name } of [...element.attributes]) element.removeAttribute(name);
    for (const [name, value] of attributes) element.setAttribute(name, value);
  }
}

let taskBox = null;

// [label, operation, preparation]. Before each batch the document goes back to its parsed state,
// storage gets the batch's set and the page starts from it (unmeasured); the preparation then draws
// what the operation redraws, as the user opens that tab, so the mark-up the operation replaces is
// the current set's. The page start itself runs once per batch on the parsed document, as it does
// in a window. The tabs are those the start-up registered.
const operations = () => [
  ['page start (load, header, Today)', pageStart, null, { once: true }],
  ...tabIds().map((tab) => [`draw tab "${tab}"`, () => redrawView(tab), () => redrawView(tab)]),
  ['scheduler tick (tickAlarms)', tickAlarms, null],
  [
    'tick a task (click, store, redraw)',
    () => taskBox.click(),
    () => {
      renderCheck();
      taskBox = document.querySelector('#taskList input[data-task="hw"]');
    },
  ],
  ['Save settings (click)', () => document.getElementById('saveSettings').click(), redrawAll],
  ['export (file text, Blob)', exportOnce, null],
  ['import (parse, replace, redraw)', importOnce, redrawAll],
  // No page code: the log list's mark-up as the reading tab draws it, parsed by jsdom alone.
  ['(jsdom alone: the log list mark-up)', drawLogMarkup, drawLogMarkup],
];

const LOG_MARKUP = {};

function drawLogMarkup() {
  document.getElementById('readLogList').innerHTML = LOG_MARKUP[current];
}

let current = null;

function exportOnce() {
  const name = exportFileName(AppState.profile, new Date(NOW));
  const blob = new Blob([exportText(AppState)], { type: FILE_MIME_TYPE });
  if (blob.size < 1000 || !name) throw new Error('the export is empty');
}

// The data card's import after the file was read: all or nothing, a fresh draft, every view.
function importOnce() {
  replaceWithImport(parseSettingsFile(FILES[current]));
}

// Runs the real start-up (page/main.js) once on the large set, its clock and reminder timers
// stopped again, and checks that going back to the parsed document and pageStart() draw the same.
async function startForReal() {
  rememberParsed();
  storeSet('large');
  const timers = [];
  const setIntervalOf = globalThis.setInterval;
  globalThis.setInterval = (...args) => {
    const id = setIntervalOf(...args);
    timers.push(id);
    return id;
  };
  // jsdom has no IndexedDB for the web edition's backups: the page starts as under a shell that
  // keeps none, as the steps pageStart() copies do.
  globalThis.Capacitor = { isNativePlatform: () => true };
  try {
    await import('../page/main.js');
  } finally {
    delete globalThis.Capacitor;
    globalThis.setInterval = setIntervalOf;
    for (const id of timers) clearInterval(id);
  }
  const real = document.body.innerHTML;
  redrawAll();
  backToParsed();
  pageStart();
  if (document.body.innerHTML !== real) throw new Error('pageStart() does not draw what the start-up draws');
}

function checkSets() {
  for (const name of NAMES) {
    if (!isDeepStrictEqual(repairRecords(structuredClone(SETS[name])), SETS[name])) {
      throw new Error(`${name}: the start-up repair would change the data set`);
    }
    storeSet(name);
    if (dueAlarms(AppState.alarms, new Date(NOW)).length > 0) throw new Error(`${name}: a reminder is due at the tick`);
    current = name;
    importOnce(); // redraws every view
    for (const member of Object.keys(SETS[name])) {
      if (!isDeepStrictEqual(AppState[member], SETS[name][member])) throw new Error(`${name}: the import changed ${member}`);
    }
    // The import drew the shown tab only; the others as opening them would.
    for (const tab of tabIds()) redrawView(tab);
    LOG_MARKUP[name] = document.getElementById('readLogList').innerHTML;
    // Long lists are drawn a page at a time; their "more" button counts them all.
    const drawnTotal = (list, row) => {
      const more = document.querySelector(`${list} > .more-rows`);
      return more ? Number(/\/ (\d+)/.exec(more.textContent)[1]) : document.querySelectorAll(`${list} ${row}`).length;
    };
    const rows = drawnTotal('#readLogList', '.read-log-item');
    const alarms = drawnTotal('#setAlarms', '.alarm-row');
    const streak = document.querySelector('#streakBox b')?.textContent;
    const expected = [SETS[name].reading.length, SETS[name].alarms.length, String(Object.keys(SETS[name].taskCheck).length)];
    if (!isDeepStrictEqual([rows, alarms, streak], expected)) {
      throw new Error(`${name}: drew ${[rows, alarms, streak]}, expected ${expected}`);
    }
  }
}

const ms = (value) => (value >= 100 ? value.toFixed(0) : value.toPrecision(3));

async function main() {
  const { batches, batchMs } = options(process.argv.slice(2));
  installDom();
  setClock(() => NOW);
  window.alert = (message) => {
    throw new Error(`unexpected alert: ${message}`);
  };
  const log = console.log;
  console.log = () => {}; // Save settings logs a line per save
  await startForReal();
  checkSets();

  const started = performance.now();
  const rows = [];
  for (const [label, fn, prepare, { once = false } = {}] of operations()) {
    const use = (name) => {
      current = name;
      backToParsed();
      storeSet(name);
      if (once) return;
      pageStart();
      prepare?.();
    };
    // Drawing thousands of rows takes jsdom a large part of a second: one call per batch is enough
    // there. A call per batch only, and more batches, where every call must find the parsed document.
    const s = compareSets({
      names: NAMES,
      use,
      fn,
      batches: once ? 3 * batches : batches,
      batchMs: once ? 0 : batchMs,
      warmUpMs: 1500,
      minIterations: 1,
    });
    rows.push([
      label,
      ms(s.presets.median),
      ms(s.large.median),
      `${(s.large.spread * 100).toFixed(0)}%`,
      ms(s.double.median),
      `${(s.double.spread * 100).toFixed(0)}%`,
      (s.large.median / s.presets.median).toFixed(2),
      (s.double.median / s.large.median).toFixed(2),
    ]);
    process.stderr.write('.');
  }
  process.stderr.write('\n');
  console.log = log;

  console.log(
    `Scale, node ${process.version}, jsdom; median of ${batches} batches of ~${batchMs} ms CPU each (at least one call), ` +
      'CPU time per operation in ms (IQR as % of the median).',
  );
  const sizes = (set) => `${Object.keys(set.taskCheck).length} days, ${set.reading.length} log entries, ${set.alarms.length} reminders, ${set.schedule.length} rows`;
  console.log(`presets: ${sizes(SETS.presets)};  large: ${sizes(SETS.large)};  double: ${sizes(SETS.double)}.\n`);
  console.log(table(rows, ['operation', 'presets ms', 'large ms', 'IQR', 'double ms', 'IQR', 'large/presets', 'double/large']));
  const load = os.loadavg().map((l) => l.toFixed(1)).join(' ');
  console.log(`\n(${((performance.now() - started) / 1000).toFixed(1)} s of measuring, load average ${load} on ${os.cpus().length} cores)`);
  setClock(null);
  process.exit(0); // the save buttons' label timers and the toasts need not run out
}

main();
