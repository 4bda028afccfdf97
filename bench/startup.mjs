#!/usr/bin/env node
// Start-up time and memory of the real app against a bare WebKitGTK window showing the same
// page, measured in one run, alternating, on the same private desktop session.
//
//   time: from just before the process is spawned to "load-finished" of the real document
//         (the page and everything it loads at start). The bare window prints that itself; the
//         unchanged release app gets bench/load-probe.cpp preloaded, which prints the same line
//         from a signal hook (no test build, no automation, no change to the app).
//   PSS:  Pss from /proc/<pid>/smaps_rollup summed over the whole process tree (UI, web,
//         network processes and their sandbox helpers), sampled a fixed settle time after load.
//
// Usage: node bench/startup.mjs [--runs 5] [--settle-ms 3000] [--build out/release]
//        (starts its own desktop session through scripts/with-desktop-session.sh when needed)
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const GOALS = { time: 1.15, pss: 1.1 };

function options(argv) {
  const o = { runs: 5, settleMs: 3000, build: path.join(root, 'out/release'), dist: path.join(root, 'dist') };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === '--runs') o.runs = Number(value);
    else if (flag === '--settle-ms') o.settleMs = Number(value);
    else if (flag === '--build') o.build = path.resolve(value);
    else if (flag === '--dist') o.dist = path.resolve(value);
    else throw new Error(`unknown option ${flag}`);
  }
  if (!(o.runs >= 1)) throw new Error('--runs must be at least 1');
  return o;
}

// --- process tree and memory -------------------------------------------------------------

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null; // gone
  }
}

function processTree(rootPid) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const ppid = parentOf(name);
    if (ppid === null) continue;
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
  }
  const tree = [];
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function pssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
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

function memoryOfTree(rootPid) {
  const parts = {};
  let total = 0;
  const tree = processTree(rootPid);
  for (const pid of tree) {
    const kib = pssKiB(pid);
    const name = pid === rootPid ? 'ui' : commandName(pid);
    const group = /WebKitWebProces/.test(name) ? 'web' : /WebKitNetworkPr/.test(name) ? 'network' : name;
    parts[group] = (parts[group] ?? 0) + kib;
    total += kib;
  }
  return { totalKiB: total, parts, otherWebKit: otherWebKitProcesses(tree) };
}

// --- one start --------------------------------------------------------------------------

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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

async function startOnce(subject, settleMs) {
  const startedUs = process.hrtime.bigint() / 1000n; // CLOCK_MONOTONIC, as g_get_monotonic_time
  const child = spawn(subject.command, subject.args, {
    env: { ...process.env, ...subject.env },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const loaded = new Promise((resolve, reject) => {
    let buffer = '';
    child.stdout.on('data', (chunk) => {
      buffer += chunk;
      for (const line of buffer.split('\n').slice(0, -1)) {
        const m = /^load-finished (\d+) (\S+)/.exec(line);
        if (m && m[2] === subject.uri) resolve(BigInt(m[1]));
      }
      buffer = buffer.slice(buffer.lastIndexOf('\n') + 1);
    });
    child.once('exit', (code, signal) => reject(new Error(`${subject.name} exited (${code ?? signal}) before loading`)));
    const timer = setTimeout(() => reject(new Error(`${subject.name} did not load ${subject.uri} in 60 s`)), 60000);
    child.once('exit', () => clearTimeout(timer));
  });
  let finishedUs;
  try {
    finishedUs = await loaded;
  } catch (error) {
    await stopTree(child, processTree(child.pid));
    throw error;
  }
  await sleep(settleMs);
  const tree = processTree(child.pid);
  const memory = memoryOfTree(child.pid);
  await stopTree(child, tree);
  return { ms: Number(finishedUs - startedUs) / 1000, ...memory };
}

// --- the run ----------------------------------------------------------------------------

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};
const mib = (kib) => kib / 1024;

function subjects(o) {
  const need = (file, hint) => {
    if (!existsSync(file)) throw new Error(`missing ${file}: ${hint}`);
    return file;
  };
  const build = `cmake -S . -B ${path.relative(root, o.build)} && cmake --build ${path.relative(root, o.build)} -j2`;
  need(path.join(o.dist, 'index.html'), 'run npm run build:page');
  return [
    {
      name: 'bare',
      command: need(path.join(o.build, 'bench/bare-window'), build),
      args: [o.dist],
      env: {},
      uri: `file://${path.join(o.dist, 'index.html')}`,
    },
    {
      name: 'qingribu',
      command: need(path.join(o.build, 'host/gtk/qingribu'), build),
      args: [],
      env: { LD_PRELOAD: need(path.join(o.build, 'bench/libload-probe.so'), build) },
      uri: 'app://qingribu/index.html',
    },
  ];
}

async function main() {
  const o = options(process.argv.slice(2));
  const [bare, app] = subjects(o);
  const results = { bare: [], qingribu: [] };

  const [load1] = loadavg();
  if (load1 > cpus().length) {
    console.log(`note: load average ${load1.toFixed(1)} on ${cpus().length} CPUs; times will be noisy`);
  }
  console.log(`warm-up: one unmeasured start of each (profile folders, file cache)`);
  await startOnce(bare, 500);
  await startOnce(app, 500);

  for (let i = 0; i < o.runs; i += 1) {
    // Alternate which goes first, so drift over the run hits both alike.
    for (const subject of i % 2 ? [app, bare] : [bare, app]) {
      const r = await startOnce(subject, o.settleMs);
      results[subject.name].push(r);
      const parts = Object.entries(r.parts)
        .map(([k, v]) => `${k} ${mib(v).toFixed(1)}`)
        .join(', ');
      console.log(
        `run ${i + 1} ${subject.name.padEnd(8)} load ${r.ms.toFixed(0).padStart(5)} ms   ` +
          `PSS ${mib(r.totalKiB).toFixed(1).padStart(6)} MiB  (${parts})` +
          (r.otherWebKit ? `  [${r.otherWebKit} other WebKit processes running]` : ''),
      );
    }
  }

  const summary = {};
  for (const name of Object.keys(results)) {
    summary[name] = {
      ms: median(results[name].map((r) => r.ms)),
      pssMiB: mib(median(results[name].map((r) => r.totalKiB))),
    };
  }
  const ratio = {
    time: summary.qingribu.ms / summary.bare.ms,
    pss: summary.qingribu.pssMiB / summary.bare.pssMiB,
  };
  const verdict = (key) => (ratio[key] <= GOALS[key] ? 'within goal' : 'OVER goal');
  console.log(`\nmedians of ${o.runs} runs each (settle ${o.settleMs} ms before sampling memory):`);
  console.log(`                 bare       qingribu   ratio   goal`);
  console.log(
    `start→loaded  ${summary.bare.ms.toFixed(0).padStart(6)} ms  ${summary.qingribu.ms.toFixed(0).padStart(6)} ms` +
      `   ${ratio.time.toFixed(3)}  ≤ ${GOALS.time}  ${verdict('time')}`,
  );
  console.log(
    `tree PSS      ${summary.bare.pssMiB.toFixed(1).padStart(6)} MiB ${summary.qingribu.pssMiB.toFixed(1).padStart(6)} MiB` +
      `  ${ratio.pss.toFixed(3)}  ≤ ${GOALS.pss}  ${verdict('pss')}`,
  );

  mkdirSync(path.join(root, 'artifacts'), { recursive: true });
  const out = path.join(root, 'artifacts/bench-startup.json');
  writeFileSync(out, JSON.stringify({ options: o, results, summary, ratio, goals: GOALS }, null, 2));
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
