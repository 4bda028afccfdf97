#!/usr/bin/env node
// Start-up time and memory of the real app against a bare WebKitGTK window showing the same
// page, measured in one run, alternating, on the same private desktop session.
//
//   painted: from just before the process is spawned to the page's mark "qingribu:painted" (the
//            frame holding the first Today view has been drawn), read back after the load by the
//            bare window itself and, in the unchanged release app, by bench/load-probe.cpp
//            preloaded into it (no test build, no automation). Both wall-clock times, in ms.
//   loaded:  the same start to "load-finished" of the document, for reference.
//   CPU:     user + system time the tree used up to the painted view: less swayed by a busy
//            machine than the wall time.
//   PSS:     summed over the whole process tree (UI, web, network processes and their sandbox
//            helpers), sampled --settle-ms after the Today view was painted, and once more
//            --late-ms after it when that is given. Shared pages are split only among the
//            processes of the benchmark's desktop session (bench/tree-pss.mjs), so other
//            people's programs on a shared machine do not lower it; the kernel's own Pss is shown
//            too, from the pairs no other WebKit program disturbed.
//   cold:    the subject's own profile folders (data and cache) removed before the start;
//   warm:    started again on the profile the cold start left. The file cache stays warm.
//
// Each pair runs both subjects cold, then both warm; the order of the two alternates pair by pair,
// so drift over the run hits both alike.
//
// Usage: node bench/startup.mjs [--runs 7] [--settle-ms 5000] [--late-ms 600000]
//          [--tuning LIST] [--label TEXT] [--max-load N] [--build out/release] [--dist dist]
//   --tuning  changes the app's web view set-up for this run (see bench/load-probe.cpp), so
//             that one knob can be measured at a time: e.g. set.enable-webgl=false
//   (starts its own desktop session through scripts/with-desktop-session.sh when needed)
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { processTree, sessionProcesses, treePss } from './tree-pss.mjs';
import { median } from './report.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const GOALS = { time: 1.0, pss: 0.75 };

function options(argv) {
  const o = {
    runs: 7,
    settleMs: 5000,
    lateMs: 0,
    tuning: '',
    label: '',
    maxLoad: 0,
    build: path.join(root, 'out/release'),
    dist: path.join(root, 'dist'),
  };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`option ${flag} needs a value`);
    if (flag === '--runs') o.runs = Number(value);
    else if (flag === '--settle-ms') o.settleMs = Number(value);
    else if (flag === '--late-ms') o.lateMs = Number(value);
    else if (flag === '--tuning') o.tuning = value;
    else if (flag === '--max-load') o.maxLoad = Number(value);
    else if (flag === '--label') o.label = value;
    else if (flag === '--build') o.build = path.resolve(value);
    else if (flag === '--dist') o.dist = path.resolve(value);
    else throw new Error(`unknown option ${flag}`);
  }
  if (!(o.runs >= 1)) throw new Error('--runs must be at least 1');
  if (o.lateMs && !(o.lateMs > o.settleMs)) throw new Error('--late-ms must be above --settle-ms');
  return o;
}

// --- process tree and memory -------------------------------------------------------------

// Pss, and the pages no other process maps (Private_Clean + Private_Dirty), in KiB.
function memoryKiB(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
    return { pss: field('Pss'), uss: field('Private_Clean') + field('Private_Dirty') };
  } catch {
    return { pss: 0, uss: 0 };
  }
}

// User + system CPU time of the whole tree so far, in ms (10 ms steps): on a loaded machine the
// wall time to the painted view mostly measures waiting for a core, the CPU time far less so.
const CLOCK_TICKS = 100;
function cpuMsOfTree(rootPid) {
  let ticks = 0;
  for (const pid of processTree(rootPid)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]); // utime, stime
    } catch {
      // gone
    }
  }
  return (ticks * 1000) / CLOCK_TICKS;
}

function commandName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

// Shared pages are split among every process that maps them, so WebKit processes outside the
// measured tree (another program's web view) lower its PSS. They are counted to flag such runs.
function otherWebKitProcesses(tree) {
  const inTree = new Set(tree);
  return readdirSync('/proc').filter(
    (name) => /^\d+$/.test(name) && !inTree.has(Number(name)) && /^WebKit/.test(commandName(name)),
  ).length;
}

// PSS per process group: the session PSS of tree-pss.mjs (the kernel's Pss where page tables
// cannot be read), beside the kernel's own Pss and the tree's private pages (for the record).
function memoryOfTree(rootPid) {
  const tree = processTree(rootPid);
  const company = sessionProcesses();
  const own = company ? treePss(tree, company) : null;
  const parts = {};
  let total = 0;
  let kernel = 0;
  let private_ = 0;
  for (const pid of tree) {
    const { pss, uss } = memoryKiB(pid);
    const kib = own ? own.get(pid) : pss;
    const name = pid === rootPid ? 'ui' : commandName(pid);
    const group = /WebKitWebProces/.test(name)
      ? 'web'
      : /WebKitNetworkPr/.test(name)
        ? 'network'
        : /^(bwrap|xdg-dbus-proxy)$/.test(name)
          ? 'sandbox'
          : name;
    parts[group] = (parts[group] ?? 0) + kib;
    total += kib;
    kernel += pss;
    private_ += uss;
  }
  return {
    totalKiB: total,
    sessionPss: own !== null,
    kernelKiB: kernel,
    privateKiB: private_,
    parts,
    otherWebKit: otherWebKitProcesses(tree),
  };
}

// --- one start --------------------------------------------------------------------------

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const wallMs = () => performance.timeOrigin + performance.now();

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

async function stopTree(child, tree) {
  if (child.exitCode === null && child.signalCode === null) {
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await Promise.race([exited, sleep(5000)]);
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
  // The web and network processes end with the UI process; give them a moment, then insist.
  for (let i = 0; i < 50 && tree.some(alive); i += 1) await sleep(100);
  for (const pid of tree.filter(alive)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}

function removeProfile(subject) {
  for (const dir of subject.profile) rmSync(dir, { recursive: true, force: true });
}

async function startOnce(subject, { cold, settleMs, lateMs = 0 }) {
  if (cold) removeProfile(subject);
  const load1 = loadavg()[0];
  const startedWall = wallMs();
  const startedUs = process.hrtime.bigint() / 1000n; // CLOCK_MONOTONIC, as g_get_monotonic_time
  const child = spawn(subject.command, subject.args, {
    env: { ...process.env, ...subject.env },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const seen = {};
  const painted = new Promise((resolve, reject) => {
    let buffer = '';
    child.stdout.on('data', (chunk) => {
      buffer += chunk;
      for (const line of buffer.split('\n').slice(0, -1)) {
        const m = /^(load-finished|today-painted) (\S+) (\S+)/.exec(line);
        if (!m || m[3] !== subject.uri) continue;
        if (m[1] === 'load-finished') seen.loadedMs = Number(BigInt(m[2]) - startedUs) / 1000;
        else {
          seen.cpuMs = cpuMsOfTree(child.pid);
          resolve(Number(m[2]));
        }
      }
      buffer = buffer.slice(buffer.lastIndexOf('\n') + 1);
    });
    child.once('exit', (code, signal) =>
      reject(new Error(`${subject.name} exited (${code ?? signal}) before the Today view was painted`)),
    );
    const timer = setTimeout(() => reject(new Error(`${subject.name} did not paint ${subject.uri} in 60 s`)), 60000);
    child.once('exit', () => clearTimeout(timer));
  });
  let paintedWall;
  try {
    paintedWall = await painted;
  } catch (error) {
    await stopTree(child, processTree(child.pid));
    throw error;
  }
  await sleep(paintedWall + settleMs - wallMs());
  const memory = memoryOfTree(child.pid);
  let late = null;
  if (lateMs) {
    await sleep(paintedWall + lateMs - wallMs());
    late = memoryOfTree(child.pid);
  }
  await stopTree(child, processTree(child.pid));
  return { cold, load1, paintedMs: paintedWall - startedWall, cpuMs: seen.cpuMs, loadedMs: seen.loadedMs, ...memory, late };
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
  return [
    {
      name: 'bare',
      command: need(path.join(o.build, 'bench/bare-window'), build),
      args: [o.dist],
      env: {},
      uri: `file://${path.join(o.dist, 'index.html')}`,
      profile: profile('qingribu-bench-bare'),
    },
    {
      name: 'qingribu',
      command: need(path.join(o.build, 'host/gtk/qingribu'), build),
      args: [],
      env: {
        LD_PRELOAD: need(path.join(o.build, 'bench/libload-probe.so'), build),
        QINGRIBU_BENCH_TUNING: o.tuning,
      },
      uri: 'app://qingribu/index.html',
      profile: profile('com.qingribu.app'),
    },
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
  const bare = pairs.map(([b]) => pick(b));
  const app = pairs.map(([, a]) => pick(a));
  const ratio = median(app) / median(bare);
  const pairRatio = median(app.map((a, i) => a / bare[i]));
  const fmt = (x) => (unit === 'ms' ? `${x.toFixed(0)} ms` : `${x.toFixed(1)} MiB`);
  const verdict = goal === undefined ? '' : `≤ ${goal.toFixed(2)} ${ratio <= goal ? 'met' : 'MISSED'}`;
  return `| ${label} | ${fmt(median(bare))} | ${fmt(median(app))} | ${ratio.toFixed(3)} | ${pairRatio.toFixed(3)} | ${verdict} |`;
}

function table(o, results, loads) {
  const pairsOf = (cold) => {
    const bare = results.bare.filter((r) => r.cold === cold);
    const app = results.qingribu.filter((r) => r.cold === cold);
    return bare.map((b, i) => [b, app[i]]);
  };
  // The kernel's Pss only from pairs no other program's WebKit processes disturbed.
  const clean = (pairs, late = false) =>
    pairs.filter((pair) => pair.every((r) => !(late ? r.late.otherWebKit : r.otherWebKit)));
  const cold = pairsOf(true);
  const warm = pairsOf(false);
  const settle = `${o.settleMs / 1000} s`;
  const late = o.lateMs ? `${+(o.lateMs / 60000).toFixed(1)} min` : null;
  const session = results.bare.every((r) => r.sessionPss && (!r.late || r.late.sessionPss));
  const pss = session ? 'PSS' : "PSS (kernel's, page tables unreadable)";
  const kernelRow = (label, pairs, pick, isLate = false) => {
    const kept = clean(pairs, isLate);
    return session && row(`  kernel's Pss, ${label} (${kept.length} undisturbed pairs)`, kept, pick, 'MiB');
  };
  const lines = [
    `| ${o.label || o.tuning || 'as built'} | bare | qingribu | ratio | pair ratio | goal |`,
    '|---|---|---|---|---|---|',
    row('start → Today painted, cold', cold, (r) => r.paintedMs, 'ms', GOALS.time),
    row('start → Today painted, warm', warm, (r) => r.paintedMs, 'ms', GOALS.time),
    row('  CPU time of the tree to painted, cold', cold, (r) => r.cpuMs, 'ms'),
    row('  CPU time of the tree to painted, warm', warm, (r) => r.cpuMs, 'ms'),
    row('  start → loaded, warm', warm, (r) => r.loadedMs, 'ms'),
    row(`${pss} ${settle} after painted, cold`, cold, (r) => mib(r.totalKiB), 'MiB', GOALS.pss),
    row(`${pss} ${settle} after painted, warm`, warm, (r) => mib(r.totalKiB), 'MiB', GOALS.pss),
    ...['web', 'network', 'ui', 'sandbox'].map((part) =>
      row(`  ${part} process(es), warm`, warm, (r) => mib(r.parts[part] ?? 0), 'MiB'),
    ),
    kernelRow('warm', warm, (r) => mib(r.kernelKiB)),
  ];
  if (late) {
    lines.push(
      row(`${pss} ${late} after painted, warm`, warm, (r) => mib(r.late.totalKiB), 'MiB', GOALS.pss),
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
  const [bare, app] = subjects(o);
  const results = { bare: [], qingribu: [] };
  const loads = [];

  const [load1] = loadavg();
  if (load1 > cpus().length) {
    console.log(`note: load average ${load1.toFixed(1)} on ${cpus().length} CPUs; times will be noisy`);
  }
  if (o.tuning) console.log(`app tuning for this run: ${o.tuning}`);
  console.log('warm-up: one unmeasured start of each (file cache, fontconfig and GStreamer caches)');
  await startOnce(bare, { cold: true, settleMs: 500 });
  await startOnce(app, { cold: true, settleMs: 500 });

  for (let i = 0; i < o.runs; i += 1) {
    await quieter(o.maxLoad);
    const order = i % 2 ? [app, bare] : [bare, app];
    for (const cold of [true, false]) {
      for (const subject of order) {
        const r = await startOnce(subject, { cold, settleMs: o.settleMs, lateMs: cold ? 0 : o.lateMs });
        results[subject.name].push(r);
        loads.push(r.load1);
        console.log(`pair ${i + 1} ${subject.name.padEnd(8)} ${cold ? 'cold' : 'warm'}  ${describe(r)}`);
      }
    }
  }

  const text = table(o, results, loads);
  console.log(`\n${text}`);

  mkdirSync(path.join(root, 'artifacts'), { recursive: true });
  const slug = (o.label || o.tuning || 'as-built').replace(/[^a-z0-9.=-]+/gi, '_').slice(0, 80);
  const out = path.join(root, `artifacts/bench-startup-${slug}.json`);
  writeFileSync(out, JSON.stringify({ options: o, results, loads, goals: GOALS, table: text }, null, 2));
  console.log(`\nall figures: ${path.relative(root, out)}`);
}

if (!process.env.QINGRIBU_SESSION_DIR) {
  // Measure on a private display and bus, never on the user's desktop.
  const self = fileURLToPath(import.meta.url);
  const r = spawnSync(
    path.join(root, 'scripts/with-desktop-session.sh'),
    [process.execPath, self, ...process.argv.slice(2)],
    { stdio: 'inherit' },
  );
  process.exit(r.status ?? 1);
} else {
  main().catch((error) => {
    console.error(`startup bench: ${error.message}`);
    process.exit(1);
  });
}
