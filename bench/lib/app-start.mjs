// Starting one program in the benchmark's desktop session and measuring it: the time to the
// Today view painted (from the marks that bench/native/load-probe.cpp or the bare window print), the CPU
// time of its process tree, and the tree's PSS. Shared by the start-up, scale and memory benches.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { processTree, sessionProcesses, treePss } from './tree-pss.mjs';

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
export function cpuMsOfTree(rootPid) {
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

// CPU time per kind of process (the app's own, ui; its web and network processes; the rest), in
// ms, from the scheduler's own runtime of every thread (/proc/PID/task/TID/schedstat, in ns).
// Over half a minute it agrees with the tick-sampled utime/stime above; it also tells which
// thread spent it, and stays exact over a second.
// A thread's runtime vanishes with it, so each thread is followed from read to read: `read()`
// returns what the tree spent since the meter was made, counting a thread that ended only up to
// the last read that saw it (read every second or so to keep that small).
// With `threads` (an object), the same runtime is also summed there per kind and thread name
// ("web:WebKitWebProces", "web:CPUPaintingThr…"): which thread of a process spent it.
function runtimeMeter(rootPid, threads = null) {
  const last = new Map(); // "pid/tid" → ns at the last read
  const spent = { ui: 0, web: 0, network: 0, other: 0 };
  let first = true;
  const read = () => {
    for (const pid of processTree(rootPid)) {
      const name = commandName(pid);
      const kind = pid === rootPid ? 'ui' : /WebKitWebProces/.test(name) ? 'web' : /WebKitNetworkPr/.test(name) ? 'network' : 'other';
      let tasks = [];
      try {
        tasks = readdirSync(`/proc/${pid}/task`);
      } catch {
        continue; // gone
      }
      for (const tid of tasks) {
        let ns;
        try {
          ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        } catch {
          continue; // gone
        }
        const key = `${pid}/${tid}`;
        // A thread first seen after the meter was made was started since: all of it counts.
        if (!first) {
          const ms = (ns - (last.get(key) ?? 0)) / 1e6;
          spent[kind] += ms;
          if (threads && ms > 0) {
            const thread = `${kind}:${commandName(`${pid}/task/${tid}`)}`;
            threads[thread] = (threads[thread] ?? 0) + ms;
          }
        }
        last.set(key, ns);
      }
    }
    first = false;
    return { ...spent };
  };
  read();
  return { read };
}

// What the tree spends over `seconds`, per kind of process (ms), reading the meter each second;
// `onSecond(n, spentThatSecond)` sees each second's share; `threads`, if given, gets the split by
// thread (see runtimeMeter).
export async function runtimeOver(rootPid, seconds, onSecond = () => {}, threads = null) {
  const meter = runtimeMeter(rootPid, threads);
  let last = meter.read();
  for (let n = 1, left = seconds * 1000; left > 0; n += 1, left -= 1000) {
    await sleep(Math.min(1000, left));
    const now = meter.read();
    onSecond(n, Object.fromEntries(Object.keys(now).map((k) => [k, now[k] - last[k]])));
    last = now;
  }
  return last;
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
export function memoryOfTree(rootPid) {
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

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const wallMs = () => performance.timeOrigin + performance.now();

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

export async function stopTree(child, tree) {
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

// The release app of the build folder `build`, with the load probe preloaded (it prints the marks
// that `launch` waits for), started with `env` added to the session's environment.
// With `hidden`, it starts as the autostart entry does (--background): no window is mapped, so
// nothing is painted and the start counts as done once the document has loaded.
export function releaseApp(build, { name = 'qingribu', env = {}, hidden = false } = {}) {
  const need = (file) => {
    if (!existsSync(file)) throw new Error(`missing ${file}: run scripts/build.sh release`);
    return file;
  };
  return {
    name,
    command: need(path.join(build, 'host/gtk/qingribu')),
    args: hidden ? ['--background'] : [],
    env: { LD_PRELOAD: need(path.join(build, 'bench/libload-probe.so')), ...env },
    uri: 'app://qingribu/index.html',
    readyOn: hidden ? 'load-finished' : 'today-painted',
  };
}

// Before a cold start the subject's profile folders go, unless it prepares its own profile
// (`prepare(cold)`: the scale benchmark restores its seeded records and keeps them).
function prepareProfile(subject, cold) {
  if (subject.prepare) subject.prepare(cold);
  else if (cold) for (const dir of subject.profile) rmSync(dir, { recursive: true, force: true });
}

// Starts the subject and resolves once its Today view was painted (or, for a subject that is
// `readyOn` 'load-finished', its document loaded), with the running child.
export async function launch(subject, { cold }) {
  prepareProfile(subject, cold);
  const load1 = loadavg()[0];
  const startedWall = wallMs();
  const startedUs = process.hrtime.bigint() / 1000n; // CLOCK_MONOTONIC, as g_get_monotonic_time
  const child = spawn(subject.command, subject.args, {
    env: { ...process.env, ...subject.env },
    // A subject that takes commands (the idle benchmark's load probe) gets a pipe on its input.
    stdio: [subject.stdin ?? 'ignore', 'pipe', 'inherit'],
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
        if (m[1] === 'load-finished' && subject.readyOn === 'load-finished') {
          seen.cpuMs = cpuMsOfTree(child.pid);
          resolve(wallMs());
        } else if (m[1] === 'today-painted') {
          seen.cpuMs = cpuMsOfTree(child.pid);
          resolve(Number(m[2]));
        }
      }
      buffer = buffer.slice(buffer.lastIndexOf('\n') + 1);
    });
    child.once('exit', (code, signal) =>
      reject(new Error(`${subject.name} exited (${code ?? signal}) before the Today view was painted`)),
    );
    const limitMs = subject.paintTimeoutMs ?? 60000;
    const timer = setTimeout(
      () => reject(new Error(`${subject.name} did not paint ${subject.uri} in ${limitMs / 1000} s`)),
      limitMs,
    );
    child.once('exit', () => clearTimeout(timer));
  });
  let paintedWall;
  try {
    paintedWall = await painted;
  } catch (error) {
    await stopTree(child, processTree(child.pid));
    throw error;
  }
  return {
    child,
    paintedWall,
    stop: () => stopTree(child, processTree(child.pid)),
    result: { cold, load1, paintedMs: paintedWall - startedWall, cpuMs: seen.cpuMs, loadedMs: seen.loadedMs },
  };
}

// One measured start: painted time, then the tree's memory `settleMs` (and `lateMs`) after it;
// with `restS`, then the tree's CPU over that many seconds at rest, in % of one core.
export async function startOnce(subject, { cold, settleMs, lateMs = 0, restS = 0 }) {
  const run = await launch(subject, { cold });
  await sleep(run.paintedWall + settleMs - wallMs());
  const memory = memoryOfTree(run.child.pid);
  let late = null;
  if (lateMs) {
    await sleep(run.paintedWall + lateMs - wallMs());
    late = memoryOfTree(run.child.pid);
  }
  let restPct = null;
  if (restS) {
    const started = wallMs();
    const spent = await runtimeOver(run.child.pid, restS);
    restPct = (Object.values(spent).reduce((a, b) => a + b, 0) / (wallMs() - started)) * 100;
  }
  await run.stop();
  return { ...run.result, ...memory, late, restPct };
}

// Runs the benchmark script `url` on a private display and bus, never on the user's desktop: it
// starts itself again inside scripts/with-desktop-session.sh unless it already runs in one.
export function inDesktopSession(url, main, name) {
  if (!process.env.QINGRIBU_SESSION_DIR) {
    const script = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/with-desktop-session.sh');
    const r = spawnSync(script, [process.execPath, fileURLToPath(url), ...process.argv.slice(2)], { stdio: 'inherit' });
    process.exit(r.status ?? 1);
  }
  main().catch((error) => {
    console.error(`${name}: ${error.message}`);
    process.exit(1);
  });
}
