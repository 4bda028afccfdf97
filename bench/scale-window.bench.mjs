#!/usr/bin/env node
// What the records cost as they grow, in the real window: the web engine's own parser, style and
// layout, which the jsdom figures of scale.bench.mjs cannot show. The test build, driven through
// WebDriver, gets each data set in turn (presets, three years, six years) in rounds; in the page,
// every tab is opened, a task ticked, the settings saved, the records exported and imported again,
// each timed by the page's clock to the layout done and to the next frame painted.
//
// Usage: node bench/scale-window.bench.mjs [--rounds 7] [--reps 5]
//        (starts itself on a private desktop session; needs scripts/build.sh test)
import { readFile, readdir } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { parseArgs } from 'node:util';
import { launchApp, evaluate } from '../tests/e2e/helpers/app.mjs';
import { emptyDownloads, sessionPaths, waitFor } from '../tests/e2e/helpers/session.mjs';
import { exportText } from '../page/settings-file/export-file.js';
import { IMPORT_DONE } from '../page/data/import-settings.js';
import { inDesktopSession } from './lib/app-start.mjs';
import { startOnRecords } from './lib/seed-profile.mjs';
import { hugeLogRecords, largeRecords, presetRecords, storageEntries } from './lib/large-data.mjs';
import { median, table } from './lib/report.mjs';

function options(argv) {
  const { values } = parseArgs({
    args: argv,
    options: {
      rounds: { type: 'string', default: '7' },
      reps: { type: 'string', default: '5' },
      huge: { type: 'string', default: '0' },
    },
  });
  const rounds = Number(values.rounds);
  const reps = Number(values.reps);
  const huge = Number(values.huge);
  if (!(Number.isInteger(rounds) && rounds > 0 && Number.isInteger(reps) && reps > 0 && Number.isInteger(huge) && huge >= 0)) {
    throw new Error('--rounds, --reps and --huge take whole numbers above 0');
  }
  return { rounds, reps, huge };
}

const TABS = ['today', 'check', 'timer', 'read', 'settings'];

// Runs in the page (serialised: only its arguments and page globals). Each operation is timed
// from just before the user's action to a forced layout read after it ("layout"), and on to the
// second animation frame after it, by when the first frame showing the change was painted
// ("frame"). Before each timing the page gets a frame and a short pause, so a toast's fade or
// the last operation's paint is not counted.
async function measureInPage({ reps, tabs, importText, importName, doneText }) {
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // [label, samples] in the order measured (an object's key order does not survive WebDriver).
  const times = [];
  async function time(label, act) {
    await frames();
    await pause(30);
    const start = performance.now();
    await act();
    document.body.getBoundingClientRect();
    const laidOut = performance.now();
    await frames();
    let entry = times.find(([name]) => name === label);
    if (!entry) times.push((entry = [label, []]));
    entry[1].push([laidOut - start, performance.now() - start]);
  }
  const element = (selector) => {
    const found = document.querySelector(selector);
    if (!found) throw new Error(`no ${selector} in the page`);
    return found;
  };
  const openTab = (tab) => element(`.nav-btn[data-tab="${tab}"]`).click();

  const alert = window.alert;
  try {
    for (let rep = 0; rep < reps; rep += 1) {
      // Each repetition starts after a page load or an import: the work they leave behind (the
      // backup taken before an import, collecting the records replaced) is let finish first, or
      // the first tab opened pays for it.
      await frames();
      await pause(500);
      // A tab as the user opens it: from another one, so the panel switch is part of it.
      for (const tab of tabs) {
        openTab(tab === 'today' ? 'timer' : 'today');
        await time(`open tab "${tab}"`, () => openTab(tab));
      }

      // A box ticked (unticked first, unmeasured, where today's is ticked) and unticked again.
      // The box is looked up for each click: a reminder due meanwhile redraws the tab, and a click
      // on the box it replaced would write nothing (the export below would then differ).
      openTab('check');
      const task = element('#taskList input[data-task]').dataset.task;
      const box = () => element(`#taskList input[data-task="${CSS.escape(task)}"]`);
      const wasTicked = box().checked;
      if (wasTicked) box().click();
      await time('tick a task (check tab)', () => box().click());
      box().click();
      if (wasTicked) box().click();

      // A reading-log entry added through the form, then deleted again, so the export below is
      // the set's own file: dated today, it is shown after the entries already logged today.
      openTab('read');
      const book = element('#readBook');
      if (book.options.length < 2) throw new Error('no reading plan in progress to log');
      book.value = book.options[1].value;
      element('#readAmount').value = '1';
      const today = element('#readDate').value;
      // Every entry of today shown (newest first, they lead the log), so their count is right.
      const dates = () => [...document.querySelectorAll('#readLogList .rl-date')].map((d) => d.textContent);
      while (dates().at(-1) === today.slice(5) && document.querySelector('#readLogList [data-logmore]')) {
        element('#readLogList [data-logmore]').click();
      }
      const position = [...document.querySelectorAll('#readLogList .rl-date')].filter((d) => d.textContent === today.slice(5)).length;
      await time('add a log entry (reading tab)', () => element('#readForm').requestSubmit());
      // Past the log's first page when today already has many entries.
      const added = `#readLogList [data-logidx="${position}"]`;
      while (!document.querySelector(added) && document.querySelector('#readLogList [data-logmore]')) {
        element('#readLogList [data-logmore]').click();
      }
      await time('delete a log entry (reading tab)', () => element(added).click());

      openTab('settings');
      await time('Save settings', () => element('#saveSettings').click());
      // Up to the download handed to the host (the link clicked); the host writes the file.
      await time('export (to the download)', () => element('#exportSettings').click());

      // The data card's input given the set's own export file, as the file chooser would; done
      // when the page tells the user (its alert, after the records were replaced and redrawn).
      const input = element('#importFile');
      const transfer = new DataTransfer();
      transfer.items.add(new File([importText], importName, { type: 'application/json' }));
      input.files = transfer.files;
      await time('import (to the message)', () =>
        new Promise((resolve, reject) => {
          window.alert = (message) => (message === doneText ? resolve() : reject(new Error(`import: ${message}`)));
          input.dispatchEvent(new Event('change', { bubbles: true }));
        }),
      );
      window.alert = alert;
    }
  } finally {
    window.alert = alert;
  }
  // What was drawn from the imported records: in the settings tab the reminders' first page and
  // in the reading tab the log's, each with the count of all on its "more" button.
  const total = (list, rows) => {
    const more = document.querySelector(`${list} > .more-rows`);
    return more ? Number(/\/ (\d+)/.exec(more.textContent)[1]) : document.querySelectorAll(`${list} ${rows}`).length;
  };
  const reminderRows = total('#setAlarms', '.alarm-row');
  openTab('read');
  const drawn = { logRows: total('#readLogList', '.read-log-item'), reminderRows };
  return { times, drawn };
}

// The host writes each export into Downloads under a name of its own: wait until every one has
// the whole text, and check that it is the file the import is given.
async function checkDownloads(expected, count) {
  const dir = sessionPaths().downloads;
  const bytes = Buffer.byteLength(expected);
  const names = await waitFor(
    async () => {
      const all = await readdir(dir);
      if (all.length !== count) return false;
      const texts = await Promise.all(all.map((name) => readFile(path.join(dir, name), 'utf8')));
      return texts.every((text) => Buffer.byteLength(text) === bytes) && all;
    },
    { timeoutMs: 180000, what: `${count} exports of ${bytes} bytes in Downloads` },
  ).catch(async (error) => {
    // What was there instead, so a lost or short export can be told from a slow one, and where a
    // whole one departs from the set's file.
    const all = await readdir(dir);
    const found = await Promise.all(
      all.map(async (name) => {
        const text = await readFile(path.join(dir, name), 'utf8');
        let at = 0;
        while (at < text.length && text[at] === expected[at]) at += 1;
        const differs = at < Math.max(text.length, expected.length) ? `, from character ${at}: …${text.slice(at - 60, at + 60)}…` : '';
        return `${name} (${Buffer.byteLength(text)} bytes${differs})`;
      }),
    );
    throw new Error(`${error.message}; Downloads holds: ${found.join('; ') || 'nothing'}`);
  });
  for (const name of names) {
    if ((await readFile(path.join(dir, name), 'utf8')) !== expected) throw new Error(`the export ${name} is not the set's records`);
  }
  await emptyDownloads();
}

const ms = (value) => (value >= 100 ? value.toFixed(0) : value.toPrecision(3));

async function main() {
  const { rounds, reps, huge } = options(process.argv.slice(2));
  const today = new Date();
  const sets = {
    presets: presetRecords({ today }),
    large: largeRecords(1, { today }),
    double: largeRecords(2, { today }),
    // Six years of history (check-ins, reading log) behind three years' lists: what a cost that
    // follows the history and not what is on screen shows in `history/large`.
    history: largeRecords(2, { today, listScale: 1 }),
  };
  if (huge) sets.huge = hugeLogRecords(huge, { today });
  const names = Object.keys(sets);
  const prepared = Object.fromEntries(
    names.map((name) => [name, { entries: storageEntries(sets[name]), file: exportText(sets[name]) }]),
  );
  const load = [os.loadavg()];
  const started = performance.now();
  await emptyDownloads();
  const app = await launchApp();
  // label → set → [[layout ms, frame ms] medians of each round]
  const results = new Map();
  try {
    await app.driver.manage().setTimeouts({ script: 600000 });
    for (let round = 0; round < rounds; round += 1) {
      // Each round starts with another set, so a set is not always the one after a reload of the same.
      const order = names.map((_, i) => names[(i + round) % names.length]);
      for (const name of order) {
        await startOnRecords(app.driver, prepared[name].entries);
        const { times, drawn } = await evaluate(app.driver, measureInPage, {
          reps,
          tabs: TABS,
          importText: prepared[name].file,
          importName: 'settings.json',
          doneText: IMPORT_DONE,
        });
        const expected = { logRows: sets[name].reading.length, reminderRows: sets[name].alarms.length };
        if (drawn.logRows !== expected.logRows || drawn.reminderRows !== expected.reminderRows) {
          throw new Error(`${name}: drew ${JSON.stringify(drawn)}, expected ${JSON.stringify(expected)}`);
        }
        await checkDownloads(prepared[name].file, reps);
        for (const [label, samples] of times) {
          if (!results.has(label)) results.set(label, Object.fromEntries(names.map((n) => [n, []])));
          results.get(label)[name].push([median(samples.map((s) => s[0])), median(samples.map((s) => s[1]))]);
        }
      }
      load.push(os.loadavg());
      process.stderr.write('.');
    }
  } finally {
    await app.close();
  }
  process.stderr.write('\n');

  const rows = [];
  for (const [label, bySet] of results) {
    const m = Object.fromEntries(names.map((n) => [n, [0, 1].map((c) => median(bySet[n].map((r) => r[c])))]));
    const ratio = (a, b, c) => (m[b][c] > 0 ? (m[a][c] / m[b][c]).toFixed(2) : '-');
    // The rounds' own double/large (to the layout), lowest and highest: how far one round strays.
    const perRound = bySet.double.map((d, i) => d[0] / bySet.large[i][0]).filter(Number.isFinite);
    rows.push([
      label,
      ...names.map((n) => `${ms(m[n][0])} / ${ms(m[n][1])}`),
      `${ratio('large', 'presets', 0)} / ${ratio('large', 'presets', 1)}`,
      `${ratio('double', 'large', 0)} / ${ratio('double', 'large', 1)}`,
      `${Math.min(...perRound).toFixed(2)}-${Math.max(...perRound).toFixed(2)}`,
      `${ratio('history', 'large', 0)} / ${ratio('history', 'large', 1)}`,
      ...(huge ? [`${ratio('huge', 'large', 0)} / ${ratio('huge', 'large', 1)}`] : []),
    ]);
  }
  const sizes = (s) => `${Object.keys(s.taskCheck).length} days, ${s.reading.length} log entries, ${s.alarms.length} reminders, ${s.schedule.length} rows`;
  console.log(
    `Scale in the real window (test build, WebDriver); ms per operation: to the layout done / to the next frame painted; ` +
      `median over ${rounds} rounds of the median of ${reps} repetitions.`,
  );
  console.log(`${names.map((n) => `${n}: ${sizes(sets[n])}`).join(';  ')}.\n`);
  console.log(
    table(rows, ['operation', ...names.map((n) => `${n} ms`), 'large/presets', 'double/large', 'rounds', 'history/large', ...(huge ? ['huge/large'] : [])]),
  );
  const avg = (i) => (load.reduce((sum, l) => sum + l[i], 0) / load.length).toFixed(1);
  console.log(
    `\n(${((performance.now() - started) / 1000).toFixed(0)} s; load average over the run: 1 min ${avg(0)}, ` +
      `from ${load[0][0].toFixed(1)} to ${load.at(-1)[0].toFixed(1)}, on ${os.cpus().length} cores)`,
  );
}

inDesktopSession(import.meta.url, main, 'scale-window');
