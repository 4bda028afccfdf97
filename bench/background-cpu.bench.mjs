#!/usr/bin/env node
// CPU of the release app kept in the background, against the same process with its window shown:
// one process started as the autostart entry starts it (--background, no window ever mapped),
// then shown by a second start, then hidden again by its close button with "关闭窗口后继续提醒" on.
// In each state the process tree's CPU time (the scheduler's runtime of every thread) is taken
// over the measuring window after a settling pause. Goal: hidden, at most 0.5 % of one core.
//
// Usage: node bench/background-cpu.bench.mjs [--seconds 30] [--settle 30] [--build out/release] [--test-build out/test]
//   (needs both builds: the test build writes the profile; starts its own desktop session)
import { execFile, spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { inDesktopSession, launch, releaseApp, runtimeOver, sleep } from './lib/app-start.mjs';
import { seedProfile } from './lib/seed-profile.mjs';
import { table } from './lib/report.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const GOAL_PERCENT = 0.5;
const run = promisify(execFile);

function options(argv) {
  const o = { seconds: 30, settle: 30, build: path.join(root, 'out/release'), testBuild: path.join(root, 'out/test') };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`option ${flag} needs a value`);
    if (flag === '--seconds') o.seconds = Number(value);
    else if (flag === '--settle') o.settle = Number(value);
    else if (flag === '--build') o.build = path.resolve(value);
    else if (flag === '--test-build') o.testBuild = path.resolve(value);
    else throw new Error(`unknown option ${flag}`);
  }
  if (!(o.seconds >= 5) || !(o.settle >= 0)) throw new Error('--seconds must be 5 or more, --settle 0 or more');
  return o;
}

async function mapped(xWindow, pid) {
  const { stdout } = await run(xWindow, [String(pid), 'mapped']);
  return Number(stdout.trim());
}

async function until(probe, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (!(await probe())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function main() {
  const o = options(process.argv.slice(2));
  const xWindow = path.join(o.testBuild, 'tests/e2e/tools/x-window');
  const home = path.join(process.env.QINGRIBU_SESSION_DIR, 'records', 'background');
  const env = { XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache') };
  // A named profile on the presets, so no welcome guide is open in the shown window.
  await seedProfile({
    binary: path.join(o.testBuild, 'host/gtk/qingribu'),
    dataHome: env.XDG_DATA_HOME,
    cacheHome: env.XDG_CACHE_HOME,
    entries: [['qingribu_profile_v1', JSON.stringify({ name: '小明' })]],
  });
  // Closing hides the window (this session's config folder is its own).
  const settingsDir = path.join(process.env.XDG_CONFIG_HOME, 'com.qingribu.app');
  mkdirSync(settingsDir, { recursive: true });
  writeFileSync(path.join(settingsDir, 'desktop.ini'), '[Desktop]\nKeepRunningAfterClose=true\nBackgroundNoticeShown=true\n');

  const subject = { ...releaseApp(o.build, { hidden: true, env }), prepare() {} };
  const app = await launch(subject, { cold: false });
  const pid = app.child.pid;
  const samples = [];
  const measure = async (state) => {
    await sleep(o.settle * 1000);
    const windows = await mapped(xWindow, pid);
    const started = Date.now();
    const parts = await runtimeOver(pid, o.seconds);
    const wall = Date.now() - started;
    const cpuMs = Object.values(parts).reduce((a, b) => a + b, 0);
    samples.push({ state, windows, cpuMs, parts, wallMs: wall, percent: (cpuMs / wall) * 100, load1: loadavg()[0] });
    console.error(`${state}: ${cpuMs.toFixed(1)} ms CPU in ${wall} ms, ${windows} window(s) mapped`);
  };
  try {
    await measure('hidden from the start (--background)');
    const second = spawnSync(subject.command, [], { env: { ...process.env, ...env }, timeout: 15000 });
    if (second.status !== 0) throw new Error(`the second start ended with ${second.status ?? second.signal}`);
    await until(async () => (await mapped(xWindow, pid)) === 1, 'the window to be shown');
    await measure('shown, idle on Today (baseline)');
    await run(xWindow, [String(pid), 'close']);
    await until(async () => (await mapped(xWindow, pid)) === 0, 'the window to be hidden by its close button');
    await measure('hidden by the close button');
  } finally {
    await app.stop();
  }

  const shown = samples.find((s) => s.state.startsWith('shown'));
  const text = [
    table(
      samples.map((s) => [
        s.state,
        s.windows,
        `${s.cpuMs.toFixed(0)} ms`,
        `${s.parts.ui.toFixed(0)} / ${s.parts.web.toFixed(0)} / ${s.parts.network.toFixed(0)} ms`,
        `${s.percent.toFixed(3)} %`,
        (s.cpuMs / (shown.cpuMs || 1)).toFixed(2),
      ]),
      ['state', 'mapped', `CPU in ${o.seconds} s`, 'ui / web / network', 'of one core', '/ shown'],
    ),
    '',
    ...samples
      .filter((s) => s.state.startsWith('hidden'))
      .map((s) => `${s.state}: at most ${GOAL_PERCENT} % of one core: ${s.percent <= GOAL_PERCENT ? 'met' : 'MISSED'}`),
    `load average (1 min): ${Math.min(...samples.map((s) => s.load1)).toFixed(2)}–${Math.max(...samples.map((s) => s.load1)).toFixed(2)} on ${cpus().length} CPUs (CPU time is the tree's own: the scheduler's runtime of every thread)`,
  ].join('\n');
  console.log(`\n${text}`);
  mkdirSync(path.join(root, 'artifacts'), { recursive: true });
  const out = path.join(root, 'artifacts/bench-background-cpu.json');
  writeFileSync(out, JSON.stringify({ options: o, samples, table: text }, null, 2));
  console.log(`\nall figures: ${path.relative(root, out)}`);
}

inDesktopSession(import.meta.url, main, 'background-cpu bench');
