#!/usr/bin/env node
// Sync in the real window (two app instances, each with its own data, config and bus, sharing a
// folder): a device joining a space that holds three years of records — the whole join from the
// click (key derivation included) and its first sync, with the progress line it shows meanwhile —
// and a sync after one tick (the ticking window's run, the other window's run on the folder's
// change, showing its check-in; of the runs a tick sets off in a window, the longest, and all
// runs of both windows together), three years of records against the presets, in the same run.
//
// Usage: node bench/sync-window.bench.mjs [--rounds 7]   (starts itself on a private desktop session;
//        needs scripts/build.sh test)
import { mkdtempSync, rmSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { evaluate, launchApp } from '../tests/e2e/helpers/app.mjs';
import { launchSecondInstance } from '../tests/e2e/helpers/second-instance.mjs';
import { waitFor } from '../tests/e2e/helpers/session.mjs';
import { deviceCount, forgetSync, openTab, setUpSync, syncNow, tick } from '../tests/e2e/helpers/sync-card.mjs';
import { inDesktopSession } from './lib/app-start.mjs';
import { startOnRecords } from './lib/seed-profile.mjs';
import { largeRecords, presetRecords, storageEntries } from './lib/large-data.mjs';
import { median, table } from './lib/report.mjs';

const { values } = parseArgs({ args: process.argv.slice(2), options: { rounds: { type: 'string', default: '7' } } });
const rounds = Number(values.rounds);

const lastSync = (driver) => evaluate(driver, () => performance.getEntriesByName('qingribu:sync').at(-1)?.duration ?? null);
const syncCount = (driver) => evaluate(driver, () => performance.getEntriesByName('qingribu:sync').length);
// The runs of a window since its `from`th: a tick starts more than one (the change, the button,
// the folder's change after its own write), of which one does the work.
const syncsSince = (driver, from) => evaluate(driver, (at) => performance.getEntriesByName('qingribu:sync').slice(at).map((entry) => entry.duration), from);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sum = (values) => values.reduce((total, value) => total + value, 0);

async function measure(name, records) {
  const folder = mkdtempSync(path.join(process.env.QINGRIBU_SESSION_DIR, `sync-bench-${name}-`));
  const first = await launchApp({ profile: { name: '小明' } });
  const second = await launchSecondInstance({ profile: { name: '小明' } });
  try {
    await forgetSync(first.driver);
    await startOnRecords(first.driver, storageEntries(records));
    await setUpSync(first.driver, { mode: 'create', folder, name: '小明的电脑' });
    await waitFor(async () => (await deviceCount(first.driver)) === 1, { timeoutMs: 60000, what: 'the space' });
    await setUpSync(second.driver, { mode: 'join', folder, name: '小明的平板', send: false });
    const started = Date.now();
    await evaluate(second.driver, () => document.getElementById('syncStart').click());
    const lines = new Set();
    await waitFor(
      async () => {
        const line = await evaluate(second.driver, () => document.getElementById('syncProgress')?.textContent ?? '');
        if (line) lines.add(line);
        return (await deviceCount(second.driver)) === 2;
      },
      { timeoutMs: 60000, intervalMs: 20, what: 'the join' },
    );
    const join = Date.now() - started;
    const firstSync = await lastSync(second.driver);
    // The other window shows its check-in, where the tick appears.
    await openTab(second.driver, 'check');
    const ticks = [];
    const follows = [];
    const totals = [];
    const tasks = ['hw', 'math', 'write', 'read', 'sport', 'screen'];
    for (let round = 0; round < rounds; round += 1) {
      const seenFirst = await syncCount(first.driver);
      const seen = await syncCount(second.driver);
      await tick(first.driver, tasks[round % tasks.length]);
      await syncNow(first.driver);
      await waitFor(async () => (await syncCount(second.driver)) > seen, { timeoutMs: 20000, what: 'the other window to sync' });
      // The runs a folder change sets off in either window (the folder is watched with a delay).
      await sleep(2500);
      const mine = await syncsSince(first.driver, seenFirst);
      const theirs = await syncsSince(second.driver, seen);
      ticks.push(Math.max(...mine));
      follows.push(Math.max(...theirs));
      totals.push(sum(mine) + sum(theirs));
    }
    return { join, firstSync, lines: [...lines], tick: median(ticks), follow: median(follows), total: median(totals) };
  } finally {
    await forgetSync(first.driver).catch(() => {});
    await second.close();
    await first.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

async function main() {
  const presets = await measure('presets', presetRecords());
  const large = await measure('three-years', largeRecords(1));
  const ms = (value) => (value == null ? '—' : value.toFixed(1));
  console.log(
    table(
      [
        ['joining, click to two devices listed (ms)', ms(presets.join), ms(large.join)],
        ['  its first sync (ms)', ms(presets.firstSync), ms(large.firstSync)],
        ['sync after one tick, ticking window (ms)', ms(presets.tick), ms(large.tick)],
        ['sync after one tick, other window (ms)', ms(presets.follow), ms(large.follow)],
        ['  every run the tick set off, both windows (ms)', ms(presets.total), ms(large.total)],
      ],
      ['measure', 'presets', 'three years'],
    ),
  );
  console.log(
    `ratio three years / presets, ticking window: ${(large.tick / presets.tick).toFixed(2)}; other window: ${(large.follow / presets.follow).toFixed(2)}; all runs: ${(large.total / presets.total).toFixed(2)}`,
  );
  console.log(`progress lines shown while joining three years: ${large.lines.join(' | ') || '(none caught)'}`);
}

inDesktopSession(import.meta.url, main, 'sync-window');
