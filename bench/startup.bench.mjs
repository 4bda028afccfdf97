#!/usr/bin/env node
// Start-up time and memory of the real app against a bare WebKitGTK window showing the same
// page, measured in one run, alternating, on the same private desktop session.
//
//   painted: from just before the process is spawned to the page's mark "qingribu:painted" (the
//            frame holding the first Today view has been drawn), read back after the load by the
//            bare window itself and, in the unchanged release app, by bench/native/load-probe.cpp
//            preloaded into it (no test build, no automation). Both wall-clock times, in ms.
//   loaded:  the same start to "load-finished" of the document, for reference.
//   CPU:     user + system time the tree used up to the painted view: less swayed by a busy
//            machine than the wall time.
//   PSS:     summed over the whole process tree (UI, web, network processes and their sandbox
//            helpers), sampled --settle-ms after the Today view was painted, and once more
//            --late-ms after it when that is given. Shared pages are split only among the
//            processes of the benchmark's desktop session (bench/lib/tree-pss.mjs), so other
//            people's programs on a shared machine do not lower it; the kernel's own Pss is shown
//            too, from the pairs no other WebKit program disturbed.
//   cold:    the subject's own profile folders (data and cache) removed before the start;
//   warm:    started again on the profile the cold start left. The file cache stays warm.
//
// Each pair runs both subjects cold, then both warm; the order of the two alternates pair by pair,
// so drift over the run hits both alike.
//
// With --records large the two subjects are the release app on a profile holding the presets and
// about a week of ticks (a new user) and on one holding three years of data (bench/lib/large-data.mjs):
// the cost of a large record set at start-up. With --records huge the second profile is the new
// user's with a reading log of 100,000 entries (--huge-entries), the most local storage holds.
// Both profiles are written once through the test build (bench/lib/seed-profile.mjs) and put back
// before every start; "cold" then removes only the cache, since the records are the point.
//
// Usage: node bench/startup.bench.mjs [--runs 7] [--settle-ms 5000] [--late-ms 600000]
//          [--records large|huge] [--huge-entries 100000] [--tuning LIST] [--label TEXT] [--max-load N]
//          [--build out/release] [--test-build out/test] [--dist dist]
//   --tuning  changes the app's web view set-up for this run (see bench/native/load-probe.cpp), so
//             that one knob can be measured at a time: e.g. set.enable-webgl=false
//   (starts its own desktop session through scripts/with-desktop-session.sh when needed)
import { cpSync, existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inDesktopSession, releaseApp, sleep, startOnce } from './lib/app-start.mjs';
import { hugeLogRecords, largeRecords, presetRecords, storageEntries } from './lib/large-data.mjs';
import { seedProfile } from './lib/seed-profile.mjs';
import { median } from './lib/report.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
// Against the bare window: faster and lighter. Three years of records against the presets: a
// start at most half as long again.
const GOALS = { bare: { time: 1.0, pss: 0.75 }, records: { time: 1.5 } };

function options(argv) {
  const o = {
    runs: 7,
    settleMs: 5000,
    lateMs: 0,
    tuning: '',
    records: '',
    hugeEntries: 100000,
    label: '',
    maxLoad: 0,
    build: path.join(root, 'out/release'),
    testBuild: path.join(root, 'out/test'),
    dist: path.join(root, 'dist'),
  };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`option ${flag} needs a value`);
    if (flag === '--runs') o.runs = Number(value);
    else if (flag === '--settle-ms') o.settleMs = Number(value);
    else if (flag === '--late-ms') o.lateMs = Number(value);
    else if (flag === '--tuning') o.tuning = value;
    else if (flag === '--records') o.records = value;
    else if (flag === '--huge-entries') o.hugeEntries = Number(value);
    else if (flag === '--max-load') o.maxLoad = Number(value);
    else if (flag === '--label') o.label = value;
    else if (flag === '--build') o.build = path.resolve(value);
    else if (flag === '--test-build') o.testBuild = path.resolve(value);
    else if (flag === '--dist') o.dist = path.resolve(value);
    else throw new Error(`unknown option ${flag}`);
  }
  if (!(o.runs >= 1)) throw new Error('--runs must be at least 1');
  if (!['', 'large', 'huge'].includes(o.records)) throw new Error('--records takes "large" or "huge"');
  if (!(Number.isInteger(o.hugeEntries) && o.hugeEntries > 0)) throw new Error('--huge-entries takes a whole number above 0');
  if (o.lateMs && !(o.lateMs > o.settleMs)) throw new Error('--late-ms must be above --settle-ms');
  return o;
}

// --- the run ----------------------------------------------------------------------------

const mib = (kib) => kib / 1024;

function subjects(o) {
  const need = (file, hint) => {
    if (!existsSync(file)) throw new Error(`missing ${file}: ${hint}`);
    return file;
  };
  const build = `cmake -S . -B ${path.relative(root, o.build)} && cmake --build ${path.relative(root, o.build)} -j2`;
  need(path.join(o.dist, 'index.html'), 'run npm run build:page');
  const profile = (name) => [
    path.join(process.env.XDG_DATA_HOME, name),
    path.join(process.env.XDG_CACHE_HOME, name),
  ];
  const app = (name, env, profileName) => ({
    ...releaseApp(o.build, { name, env: { QINGRIBU_BENCH_TUNING: o.tuning, ...env } }),
    profile: profile(profileName),
  });
  if (o.records) {
    need(path.join(o.testBuild, 'host/gtk/qingribu'), 'run scripts/build.sh test (it writes the records)');
    return ['presets', o.records].map((name) => {
      const home = path.join(process.env.QINGRIBU_SESSION_DIR, 'records', name);
      const [data, cache, seed] = ['data', 'cache', 'seed'].map((dir) => path.join(home, dir));
      return {
        ...app(name, { XDG_DATA_HOME: data, XDG_CACHE_HOME: cache }, 'com.qingribu.app'),
        home,
        prepare(cold) {
          rmSync(data, { recursive: true, force: true });
          cpSync(seed, data, { recursive: true });
          if (cold) rmSync(cache, { recursive: true, force: true });
        },
      };
    });
  }
  return [
    {
      name: 'bare',
      command: need(path.join(o.build, 'bench/bare-window'), build),
      args: [o.dist],
      env: {},
      uri: `file://${path.join(o.dist, 'index.html')}`,
      profile: profile('qingribu-bench-bare'),
    },
    app('qingribu', {}, 'com.qingribu.app'),
  ];
}

function describe(r) {
  const parts = Object.entries(r.parts)
    .map(([k, v]) => `${k} ${mib(v).toFixed(1)}`)
    .join(', ');
  const late = r.late ? `   late PSS ${mib(r.late.totalKiB).toFixed(1)} MiB` : '';
  const kernel = r.sessionPss ? `, kernel's ${mib(r.kernelKiB).toFixed(1)}` : '';
  return (
    `painted ${r.paintedMs.toFixed(0).padStart(5)} ms (loaded ${r.loadedMs?.toFixed(0) ?? '?'}, ` +
    `CPU ${r.cpuMs.toFixed(0)})   ` +
    `PSS ${mib(r.totalKiB).toFixed(1).padStart(6)} MiB (${parts}${kernel})${late}` +
    (r.otherWebKit ? `  [${r.otherWebKit} other WebKit processes]` : '')
  );
}

// One row: medians of both subjects, the ratio of the medians and the median of the pair ratios.
function row(label, pairs, pick, unit, goal) {
  if (!pairs.length) return `| ${label} | – | – | – | – | no pairs |`;
  const base = pairs.map(([b]) => pick(b));
  const other = pairs.map(([, a]) => pick(a));
  const ratio = median(other) / median(base);
  const pairRatio = median(other.map((a, i) => a / base[i]));
  const fmt = (x) => (unit === 'ms' ? `${x.toFixed(0)} ms` : `${x.toFixed(1)} MiB`);
  const verdict = goal === undefined ? '' : `≤ ${goal.toFixed(2)} ${ratio <= goal ? 'met' : 'MISSED'}`;
  return `| ${label} | ${fmt(median(base))} | ${fmt(median(other))} | ${ratio.toFixed(3)} | ${pairRatio.toFixed(3)} | ${verdict} |`;
}

function table(o, [baseline, subject], results, loads) {
  const goals = o.records ? GOALS.records : GOALS.bare;
  const pairsOf = (cold) => {
    const base = results[baseline].filter((r) => r.cold === cold);
    const other = results[subject].filter((r) => r.cold === cold);
    return base.map((b, i) => [b, other[i]]);
  };
  // The kernel's Pss only from pairs no other program's WebKit processes disturbed.
  const clean = (pairs, late = false) =>
    pairs.filter((pair) => pair.every((r) => !(late ? r.late.otherWebKit : r.otherWebKit)));
  const cold = pairsOf(true);
  const warm = pairsOf(false);
  const settle = `${o.settleMs / 1000} s`;
  const late = o.lateMs ? `${+(o.lateMs / 60000).toFixed(1)} min` : null;
  const session = results[baseline].every((r) => r.sessionPss && (!r.late || r.late.sessionPss));
  const pss = session ? 'PSS' : "PSS (kernel's, page tables unreadable)";
  const kernelRow = (label, pairs, pick, isLate = false) => {
    const kept = clean(pairs, isLate);
    return session && row(`  kernel's Pss, ${label} (${kept.length} undisturbed pairs)`, kept, pick, 'MiB');
  };
  const lines = [
    `| ${o.label || o.tuning || 'as built'} | ${baseline} | ${subject} | ratio | pair ratio | goal |`,
    '|---|---|---|---|---|---|',
    row('start → Today painted, cold', cold, (r) => r.paintedMs, 'ms', goals.time),
    row('start → Today painted, warm', warm, (r) => r.paintedMs, 'ms', goals.time),
    row('  CPU time of the tree to painted, cold', cold, (r) => r.cpuMs, 'ms'),
    row('  CPU time of the tree to painted, warm', warm, (r) => r.cpuMs, 'ms'),
    row('  start → loaded, warm', warm, (r) => r.loadedMs, 'ms'),
    row(`${pss} ${settle} after painted, cold`, cold, (r) => mib(r.totalKiB), 'MiB', goals.pss),
    row(`${pss} ${settle} after painted, warm`, warm, (r) => mib(r.totalKiB), 'MiB', goals.pss),
    ...['web', 'network', 'ui', 'sandbox'].map((part) =>
      row(`  ${part} process(es), warm`, warm, (r) => mib(r.parts[part] ?? 0), 'MiB'),
    ),
    kernelRow('warm', warm, (r) => mib(r.kernelKiB)),
  ];
  if (late) {
    lines.push(
      row(`${pss} ${late} after painted, warm`, warm, (r) => mib(r.late.totalKiB), 'MiB', goals.pss),
      row(`  web process, ${late}`, warm, (r) => mib(r.late.parts.web ?? 0), 'MiB'),
      kernelRow(late, warm, (r) => mib(r.late.kernelKiB), true),
    );
  }
  const [lo, mid, hi] = [Math.min(...loads), median(loads), Math.max(...loads)];
  lines.push(
    '',
    `${o.runs} pairs; load average (1 min) at the starts: ${lo.toFixed(2)} / ${mid.toFixed(2)} / ${hi.toFixed(2)} ` +
      `(min / median / max) on ${cpus().length} CPUs`,
  );
  return lines.filter((line) => line !== false).join('\n');
}

// Writes each subject's records once (the presets, three years up to today, or the huge log) into
// its seed folder, from which every start puts its profile back.
async function seedRecords(o, list) {
  const today = new Date();
  const records = {
    presets: () => presetRecords({ today }),
    large: () => largeRecords(1, { today }),
    huge: () => hugeLogRecords(o.hugeEntries, { today }),
  };
  for (const subject of list) {
    console.log(`writing the ${subject.name} records through the test build`);
    await seedProfile({
      binary: path.join(o.testBuild, 'host/gtk/qingribu'),
      dataHome: path.join(subject.home, 'seed'),
      cacheHome: path.join(subject.home, 'cache'),
      entries: storageEntries(records[subject.name]()),
    });
  }
}

// Other people's builds come and go on a shared machine: with --max-load, each pair waits (up to
// ten minutes) for the 1-minute load average to drop to that value.
async function quieter(maxLoad) {
  if (!maxLoad) return;
  for (let waited = 0; loadavg()[0] > maxLoad && waited < 600; waited += 5) {
    if (waited % 60 === 0) console.log(`waiting for load ${loadavg()[0].toFixed(1)} to drop to ${maxLoad}`);
    await sleep(5000);
  }
}

async function main() {
  const o = options(process.argv.slice(2));
  const [baseline, subject] = subjects(o);
  const results = { [baseline.name]: [], [subject.name]: [] };
  const loads = [];
  if (o.records) await seedRecords(o, [baseline, subject]);

  const [load1] = loadavg();
  if (load1 > cpus().length) {
    console.log(`note: load average ${load1.toFixed(1)} on ${cpus().length} CPUs; times will be noisy`);
  }
  if (o.tuning) console.log(`app tuning for this run: ${o.tuning}`);
  console.log('warm-up: one unmeasured start of each (file cache, fontconfig and GStreamer caches)');
  await startOnce(baseline, { cold: true, settleMs: 500 });
  await startOnce(subject, { cold: true, settleMs: 500 });

  for (let i = 0; i < o.runs; i += 1) {
    await quieter(o.maxLoad);
    const order = i % 2 ? [subject, baseline] : [baseline, subject];
    for (const cold of [true, false]) {
      for (const one of order) {
        const r = await startOnce(one, { cold, settleMs: o.settleMs, lateMs: cold ? 0 : o.lateMs });
        results[one.name].push(r);
        loads.push(r.load1);
        console.log(`pair ${i + 1} ${one.name.padEnd(8)} ${cold ? 'cold' : 'warm'}  ${describe(r)}`);
      }
    }
  }

  const text = table(o, [baseline.name, subject.name], results, loads);
  console.log(`\n${text}`);

  mkdirSync(path.join(root, 'artifacts'), { recursive: true });
  const slug = (o.label || o.tuning || (o.records ? `records-${o.records}` : 'as-built')).replace(/[^a-z0-9.=-]+/gi, '_').slice(0, 80);
  const out = path.join(root, `artifacts/bench-startup-${slug}.json`);
  writeFileSync(out, JSON.stringify({ options: o, results, loads, goals: GOALS, table: text }, null, 2));
  console.log(`\nall figures: ${path.relative(root, out)}`);
}

inDesktopSession(import.meta.url, main, 'startup bench');
