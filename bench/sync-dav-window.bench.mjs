#!/usr/bin/env node
// Sync over loopback WebDAV in the real window: two app instances (each with its own data, config,
// bus and keyring) in one space on a real Apache, each reaching it through the tests' fault proxy
// (no fault set; it only counts the requests). A sync after one tick (the ticking window's run and
// the other window's next run, which shows the check-in), three years of records against the
// presets in the same run; then, with no change anywhere, the other window's periodic check (the
// page's own every-minute run, waited for) and what it asked the server: a GET of a device file there
// means an unchanged file was downloaded again.
//
// Usage: node bench/sync-dav-window.bench.mjs [--rounds 7] [--no-periodic]   (starts itself on a
//        private desktop session; needs scripts/build.sh test)
import { parseArgs } from 'node:util';
import { evaluate, launchApp } from '../tests/e2e/helpers/app.mjs';
import { launchSecondInstance } from '../tests/e2e/helpers/second-instance.mjs';
import { waitFor } from '../tests/e2e/helpers/session.mjs';
import { desktopDevice, forgetServer, openTab, setUpServerSync, syncNow, syncRuns, tick, untilDevices } from '../tests/e2e/helpers/dav-sync.mjs';
import { startWebdav } from '../tests/servers/webdav-apache.mjs';
import { startFaultProxy } from '../tests/servers/fault-proxy.mjs';
import { FALLBACK_MS } from '../page/sync/sync-timing.js';
import { inDesktopSession } from './lib/app-start.mjs';
import { startOnRecords } from './lib/seed-profile.mjs';
import { largeRecords, presetRecords, storageEntries } from './lib/large-data.mjs';
import { median, table } from './lib/report.mjs';

const { values } = parseArgs({
  args: process.argv.slice(2),
  options: { rounds: { type: 'string', default: '7' }, 'no-periodic': { type: 'boolean', default: false } },
});
const rounds = Number(values.rounds);

const USER = 'mama';
const PASSWORD = 'bench-密码-41';
const lastSync = (driver) => evaluate(driver, () => performance.getEntriesByName('qingribu:sync').at(-1)?.duration ?? null);
const deviceGets = (log) => log.filter((entry) => entry.method === 'GET' && /\/device-[0-9a-f]{32}\.qsync$/.test(entry.path));
const counts = (log) => Object.entries(log.reduce((all, { method }) => ({ ...all, [method]: (all[method] ?? 0) + 1 }), {}))
  .map(([method, n]) => `${method} ${n}`).join(', ') || 'none';

async function measure(name, records, apache, { periodic }) {
  const proxies = [await startFaultProxy({ target: apache.url }), await startFaultProxy({ target: apache.url })];
  const first = await launchApp({ profile: { name: '小明' } });
  const second = await launchSecondInstance({ profile: { name: '小明' } });
  const [a, b] = [desktopDevice(first.driver), desktopDevice(second.driver)];
  try {
    await forgetServer(a);
    await startOnRecords(first.driver, storageEntries(records));
    await setUpServerSync(a, { mode: 'create', url: `${proxies[0].url}${name}/`, user: USER, password: PASSWORD, name: '小明的电脑' });
    await untilDevices(a, 1);
    await setUpServerSync(b, { mode: 'join', url: `${proxies[1].url}${name}/`, user: USER, password: PASSWORD, name: '小明的平板' });
    await untilDevices(b, 2);
    await syncNow(a);
    // The other window shows its check-in, where the tick appears.
    await openTab(b, 'check');
    const ticks = [];
    const follows = [];
    const tasks = ['hw', 'math', 'write', 'read', 'sport', 'screen'];
    for (let round = 0; round < rounds; round += 1) {
      await tick(a, tasks[round % tasks.length]);
      await syncNow(a);
      ticks.push(await lastSync(first.driver));
      await syncNow(b);
      follows.push(await lastSync(second.driver));
    }
    let check = null;
    if (periodic) {
      // Both have synced since the last change; the next run of the other window is its periodic one.
      await syncNow(a);
      await syncNow(b);
      await openTab(b, 'check');
      const runs = await syncRuns(b);
      const from = proxies[1].requests.length;
      await waitFor(async () => (await syncRuns(b)) > runs, { timeoutMs: FALLBACK_MS * 2 + 30000, intervalMs: 500, what: 'the periodic check' });
      await waitFor(async () => evaluate(second.driver, () => document.getElementById('syncNow')?.disabled !== true), { what: 'the check to end' });
      const log = proxies[1].requests.slice(from);
      check = { requests: counts(log), deviceGets: deviceGets(log).length, ms: await lastSync(second.driver) };
    }
    return { tick: median(ticks), follow: median(follows), check };
  } finally {
    await forgetServer(a).catch(() => {});
    await second.close();
    await first.close();
    for (const proxy of proxies) await proxy.stop();
  }
}

async function main() {
  const apache = await startWebdav({ users: { [USER]: PASSWORD } });
  try {
    const presets = await measure('presets', presetRecords(), apache, { periodic: false });
    const large = await measure('three-years', largeRecords(1), apache, { periodic: !values['no-periodic'] });
    const ms = (value) => (value == null ? '—' : value.toFixed(1));
    console.log(
      table(
        [
          ['sync after one tick, ticking window (ms)', ms(presets.tick), ms(large.tick), (large.tick / presets.tick).toFixed(2)],
          ['sync after one tick, other window (ms)', ms(presets.follow), ms(large.follow), (large.follow / presets.follow).toFixed(2)],
        ],
        ['measure (loopback WebDAV)', 'presets', 'three years', 'ratio (goal ≤ 2)'],
      ),
    );
    if (large.check) {
      console.log(`periodic check with no change anywhere (three years, other window): ${ms(large.check.ms)} ms; ` +
        `requests: ${large.check.requests}; GETs of a device file: ${large.check.deviceGets} (goal 0)`);
    }
  } finally {
    await apache.stop();
  }
}

inDesktopSession(import.meta.url, main, 'sync-dav-window');
