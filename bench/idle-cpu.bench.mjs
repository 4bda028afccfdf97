#!/usr/bin/env node
// CPU at rest: what the release app costs while it is open and nothing is touched, screen by
// screen, against the floor of a bare WebKitGTK window showing a static page, in one run on one
// private desktop session.
//
//   app:   the unchanged release app on a fresh profile (the welcome guide opens, as at a first
//          start), with bench/native/load-probe.cpp preloaded. The probe runs one line of JavaScript
//          per command the benchmark sends it, which reaches each screen as a click would: the
//          guide, the tour, the five tabs (the timer stopped and running), a picker open, and the
//          settings tab after a save once its label has flashed back.
//   bare:  bench/bare-window on a copy of the built page without its script: the page's markup
//          and style sheet, drawn once, nothing running. Measured before and after the app.
//
// Per screen: --settle-s for entrance animations to play out, then the CPU time of the whole
// process tree (UI, web, network processes and their sandbox helpers) over --seconds: the
// scheduler's runtime of every thread, read from /proc, shown as % of one core and split by
// process; the tick-sampled user + system time is shown beside it. The load average is shown
// too: the machine may be shared, and a loaded machine adds the cost of being scheduled. Beside
// the floor, the bare window with only a clock written each second: the platform's own cost for
// a screen that changes once a second.
//
// With --beside, the bare window with its ticking clock (drawn as the app draws) stays open behind
// the app for the whole run, and each screen's 30 s are measured on both trees at once: the ratio
// of the two then holds whatever the machine did meanwhile (another guest's load, a slow
// second), which moves separate runs by a factor of 2–4.
//
// Usage: node bench/idle-cpu.bench.mjs [--seconds 30] [--settle-s 8] [--screens guide,today,…]
//          [--build out/release] [--app EXECUTABLE] [--label TEXT] [--per-second] [--tuning LIST]
//          [--beside] [--threads] [--hog N] [--skip-floors]
//   --app     measures another build of the app (e.g. a copy of an earlier one) with this build's
//             load probe.
//   --threads splits each screen's runtime by thread too; --hog N keeps N busy processes of its
//             own running (under `taskset -c 2,3` they share two cores with the app);
//   --skip-floors, with --beside, measures only the app's screens and the clock beside them.
// Each second's runtime, the median second and the bursts go into the JSON as well.
//   --tuning  changes the app's web view set-up for this run (see bench/native/load-probe.cpp), e.g.
//             feature.<identifier>=false for one of the engine's features.
//   (starts its own desktop session through scripts/with-desktop-session.sh when needed)
import { spawn } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { cpuMsOfTree, inDesktopSession, launch, releaseApp, runtimeOver, sleep, wallMs } from './lib/app-start.mjs';
import { table } from './lib/report.mjs';
import { secondsSummary } from './lib/seconds.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const GOALS = { rest: 1.0, timer: 1.5 };

// Each screen: how to reach it from the one before (a JavaScript function body run in the page,
// which may return a promise), in this order.
const nav = (tab) => `document.querySelector('.nav-btn[data-tab="${tab}"]').click();`;
const waitFor = (test, what) =>
  `return new Promise((resolve, reject) => { const t0 = Date.now(); const look = () => { ` +
  `if (${test}) resolve(true); else if (Date.now() - t0 > 10000) reject(new Error(${JSON.stringify(what)})); ` +
  `else setTimeout(look, 50); }; look(); });`;
const SCREENS = [
  ['guide', 'welcome guide (first start)', waitFor(`document.querySelector('#guideOverlay.show')`, 'no guide')],
  [
    'tour',
    'tour',
    `document.querySelector('[data-guide-skip]').click(); ` +
      waitFor(`document.querySelector('#tourOverlay.show')`, 'no tour'),
  ],
  ['today', 'Today', `document.querySelector('#tourSkip')?.click(); ${nav('today')}`],
  ['check', 'check-in', nav('check')],
  ['timer', 'focus timer, stopped', nav('timer')],
  ['timer-running', 'focus timer, running', `document.getElementById('timerStart').click();`],
  ['read', 'reading', `document.getElementById('timerReset').click(); ${nav('read')}`],
  // A field with the keyboard's focus: its caret blinks (or, blinking switched off, stays drawn).
  ['typing', 'reading, a field focused', `document.getElementById('readAmount').focus();`],
  ['settings', 'settings', `document.activeElement?.blur(); ${nav('settings')}`],
  [
    'picker',
    'settings, a picker open',
    `document.querySelector('#setSchedule .sched-row:nth-child(3) .day-pick-btn').click(); ` +
      waitFor(`document.querySelector('#dayFloat.show')`, 'no day picker'),
  ],
  [
    'saved',
    'settings, after Save settings',
    `document.getElementById('dayFloat').classList.remove('show'); document.getElementById('saveSettings').click();`,
  ],
  // Not a screen a user sees: Today with the header clock no longer written, to show what the
  // page costs at rest without its one change a second (each drawn frame has a fixed cost).
  [
    'no-clock',
    'Today, the clock not written (diagnostic)',
    `${nav('today')} document.getElementById('clock').id = 'clockStopped';`,
  ],
];

function options(argv) {
  const { values } = parseArgs({
    args: argv,
    options: {
      seconds: { type: 'string', default: '30' },
      'settle-s': { type: 'string', default: '8' },
      screens: { type: 'string', default: SCREENS.map(([id]) => id).join(',') },
      build: { type: 'string', default: path.join(root, 'out/release') },
      app: { type: 'string', default: '' },
      label: { type: 'string', default: '' },
      'per-second': { type: 'boolean', default: false },
      tuning: { type: 'string', default: '' },
      beside: { type: 'boolean', default: false },
      hog: { type: 'string', default: '0' },
      'skip-floors': { type: 'boolean', default: false },
      threads: { type: 'boolean', default: false },
    },
  });
  const o = {
    seconds: Number(values.seconds),
    settleS: Number(values['settle-s']),
    screens: new Set(values.screens.split(',')),
    build: path.resolve(values.build),
    app: values.app ? path.resolve(values.app) : '',
    label: values.label,
    perSecond: values['per-second'],
    tuning: values.tuning,
    beside: values.beside,
    hog: Number(values.hog),
    skipFloors: values['skip-floors'],
    threads: values.threads,
  };
  if (!(o.seconds > 0 && o.settleS >= 0)) throw new Error('--seconds must be above 0, --settle-s at least 0');
  if (!(Number.isInteger(o.hog) && o.hog >= 0)) throw new Error('--hog takes a number of busy processes');
  if (o.skipFloors && !o.beside) throw new Error('--skip-floors needs --beside, the baseline then measured');
  for (const id of o.screens) {
    if (!SCREENS.some(([known]) => known === id)) throw new Error(`unknown screen ${id}`);
  }
  return o;
}

// The built page without its script, and a mark the bare window waits for once it is drawn. With
// `clock`, the page's only script writes the time into the header badge each second, as the app's
// clock does: what the platform itself costs for a screen that changes once a second.
function staticPage({ clock = false } = {}) {
  const dist = path.join(root, 'dist');
  if (!existsSync(path.join(dist, 'index.html'))) throw new Error('missing dist/index.html: run npm run build:page');
  const dir = path.join(root, clock ? 'out/bench-static-clock-page' : 'out/bench-static-page');
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  cpSync(dist, dir, { recursive: true });
  const ticking = clock
    ? "const c = document.createElement('span'); c.className = 'clock'; document.getElementById('dateBadge').append(c); " +
      "const two = (n) => String(n).padStart(2, '0'); " +
      "const tick = () => { const t = new Date(); c.textContent = two(t.getHours()) + ':' + two(t.getMinutes()) + ':' + two(t.getSeconds()); }; " +
      'tick(); setTimeout(() => { tick(); setInterval(tick, 1000); }, 1000 - (Date.now() % 1000)); '
    : '';
  const html = readFileSync(path.join(dist, 'index.html'), 'utf8')
    .replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, '')
    .replace(
      '</body>',
      `<script>${ticking}requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('qingribu:painted')));</script></body>`,
    );
  writeFileSync(path.join(dir, 'index.html'), html);
  return dir;
}

// Sends one command to the probe and waits for its answer.
function commander(child) {
  let count = 0;
  const waiting = new Map();
  let buffer = '';
  child.stdout.on('data', (chunk) => {
    buffer += chunk;
    for (const line of buffer.split('\n').slice(0, -1)) {
      const m = /^js-done (\d+) (ok|error) ?(.*)$/.exec(line);
      if (!m) continue;
      const settle = waiting.get(Number(m[1]));
      waiting.delete(Number(m[1]));
      if (m[2] === 'ok') settle?.resolve(m[3]);
      else settle?.reject(new Error(m[3]));
    }
    buffer = buffer.slice(buffer.lastIndexOf('\n') + 1);
  });
  return (body) =>
    new Promise((resolve, reject) => {
      count += 1;
      waiting.set(count, { resolve, reject });
      child.stdin.write(body.replace(/\n/g, ' ') + '\n');
    });
}

// The tree's CPU time over `seconds`: the scheduler's runtime of every thread (precise), split by
// process, and beside it the tick-sampled user + system time that earlier runs reported. Each
// second's runtime per process is kept (`seconds`, ms), with the median second and the bursts
// found in them, so a run can be judged afterwards; with perSecond it also goes to stderr: a
// steady cost shows in every line, an occasional one in a few.
const total = (kinds) => Object.values(kinds).reduce((a, b) => a + b, 0);
async function cpuOver(pid, seconds, { perSecond = false, threads = false } = {}) {
  const load = loadavg()[0];
  const byThread = threads ? {} : null;
  const startTicks = cpuMsOfTree(pid);
  const startWall = wallMs();
  const perKind = [];
  const spent = await runtimeOver(pid, seconds, (n, second) => {
    perKind.push(Object.fromEntries(Object.entries(second).map(([k, ms]) => [k, Math.round(ms * 100) / 100])));
    if (!perSecond) return;
    const line = Object.entries(second).map(([k, ms]) => `${k} ${ms.toFixed(1)}`).join(', ');
    process.stderr.write(`  ${n} s (${new Date().toTimeString().slice(0, 8)}): ${line} ms\n`);
  }, byThread);
  const wall = wallMs() - startWall;
  const byKind = Object.fromEntries(Object.keys(spent).map((k) => [k, (spent[k] / wall) * 100]));
  return {
    pct: total(byKind),
    byKind,
    ticksPct: ((cpuMsOfTree(pid) - startTicks) / wall) * 100,
    load,
    loadAfter: loadavg()[0],
    ...secondsSummary(perKind.map(total)),
    seconds: perKind,
    ...(byThread ? { threadsMs: Object.fromEntries(Object.entries(byThread).sort((a, b) => b[1] - a[1]).map(([k, ms]) => [k, Math.round(ms * 10) / 10])) } : {}),
  };
}

async function launchBare(o, dir, { noCompositing = false } = {}) {
  const bare = {
    name: 'bare',
    command: path.join(o.build, 'bench/bare-window'),
    args: noCompositing ? [dir, '--no-compositing'] : [dir],
    env: {},
    uri: `file://${path.join(dir, 'index.html')}`,
    // A loaded machine may take long to bring up a first web view.
    paintTimeoutMs: 180000,
    profile: [
      path.join(process.env.XDG_DATA_HOME, 'qingribu-bench-bare'),
      path.join(process.env.XDG_CACHE_HOME, 'qingribu-bench-bare'),
    ],
  };
  if (!existsSync(bare.command)) throw new Error(`missing ${bare.command}: run scripts/build.sh release`);
  return launch(bare, { cold: true });
}

async function measureBare(o, dir, options = {}) {
  const run = await launchBare(o, dir, options);
  try {
    await sleep(o.settleS * 1000);
    return await cpuOver(run.child.pid, o.seconds, o);
  } finally {
    await run.stop();
  }
}

// `beside`: the bare window to measure over the same seconds as each screen, or null.
async function measureApp(o, beside = null) {
  const app = releaseApp(o.build, { env: { QINGRIBU_BENCH_COMMANDS: '1', QINGRIBU_BENCH_TUNING: o.tuning } });
  if (o.app) app.command = o.app;
  app.stdin = 'pipe';
  app.profile = [
    path.join(process.env.XDG_DATA_HOME, 'com.qingribu.app'),
    path.join(process.env.XDG_CACHE_HOME, 'com.qingribu.app'),
  ];
  app.paintTimeoutMs = 180000;
  const run = await launch(app, { cold: true });
  const send = commander(run.child);
  const results = [];
  try {
    for (const [id, name, reach] of SCREENS) {
      await send(reach);
      if (!o.screens.has(id)) continue;
      await sleep(o.settleS * 1000);
      const [figures, clock] = await Promise.all([
        cpuOver(run.child.pid, o.seconds, o),
        beside ? cpuOver(beside.child.pid, o.seconds, { threads: o.threads }) : null,
      ]);
      results.push({ id, name, ...figures, beside: clock });
      const split = Object.entries(figures.byKind).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ');
      const besideText = clock ? `; the ticking clock beside it ${clock.pct.toFixed(2)} %, median second ${clock.medianSecondMs} ms` : '';
      if (o.threads) {
        const top = (f) => Object.entries(f.threadsMs).slice(0, 8).map(([k, ms]) => `${k} ${ms}`).join(', ');
        process.stderr.write(`  threads, app: ${top(figures)}\n${clock ? `  threads, clock: ${top(clock)}\n` : ''}`);
      }
      const bursts = figures.bursts.map((b) => `${b.seconds} s from ${b.at + 1} s (${b.ms} ms)`).join(', ') || 'none';
      process.stderr.write(`${name}: ${figures.pct.toFixed(2)} % (${split}), median second ${figures.medianSecondMs} ms, bursts ${bursts}${besideText}\n`);
    }
  } finally {
    await run.stop();
  }
  return results;
}

// A machine under load, of the bench's own making: `count` processes that spin for the whole run.
// They run where the bench runs; under `taskset -c 2,3` they and the app share those two cores,
// as on a laptop compiling something.
function startHogs(count) {
  const hogs = Array.from({ length: count }, () => spawn(process.execPath, ['-e', 'for (;;);'], { stdio: 'ignore' }));
  return () => {
    for (const hog of hogs) hog.kill('SIGKILL');
  };
}

async function main() {
  const o = options(process.argv.slice(2));
  const stopHogs = startHogs(o.hog);
  try {
    await measureAll(o);
  } finally {
    stopHogs();
  }
}

async function measureAll(o) {
  const dir = staticPage();
  // A floor that could not be measured (the window did not come up on a loaded machine) is taken
  // from the other one; without either the run fails.
  const floorOnce = async (when) => {
    if (o.skipFloors) return null;
    try {
      const figures = await measureBare(o, dir);
      process.stderr.write(`bare window (${when}): ${figures.pct.toFixed(2)} %\n`);
      return figures;
    } catch (error) {
      process.stderr.write(`bare window (${when}) not measured: ${error.message}\n`);
      return null;
    }
  };
  let floorBefore = await floorOnce('before the app');
  const beside = o.beside ? await launchBare(o, staticPage({ clock: true }), { noCompositing: true }) : null;
  let screens;
  try {
    if (beside) await sleep(o.settleS * 1000);
    screens = await measureApp(o, beside);
  } finally {
    await beside?.stop();
  }
  let floorAfter = await floorOnce('after the app');
  // Not a floor: the bare window with only a clock ticking, beside the app's screens that show one;
  // once as WebKitGTK draws by default, once as the app draws (no accelerated compositing).
  const tickingOnce = async (noCompositing) => {
    if (o.skipFloors) return null;
    const what = `bare window with a ticking clock${noCompositing ? ', drawn as the app draws' : ''}`;
    try {
      const figures = await measureBare(o, staticPage({ clock: true }), { noCompositing });
      process.stderr.write(`${what}: ${figures.pct.toFixed(2)} %\n`);
      return figures;
    } catch (error) {
      process.stderr.write(`${what} not measured: ${error.message}\n`);
      return null;
    }
  };
  const ticking = await tickingOnce(false);
  const tickingAsApp = await tickingOnce(true);
  floorBefore ??= floorAfter;
  floorAfter ??= floorBefore;
  if (!floorBefore && !o.skipFloors) throw new Error('the bare window was not measured');
  const floor = floorBefore ? (floorBefore.pct + floorAfter.pct) / 2 : 0;
  const goal = (id) => (id === 'timer-running' ? GOALS.timer : GOALS.rest);
  const pair = (key) => `${floorBefore[key].toFixed(2)} / ${floorAfter[key].toFixed(2)}`;
  const split = (s) => ['ui', 'web', 'network'].map((k) => s.byKind[k].toFixed(2)).join(' / ');
  // With --beside: the ticking clock's cost over the same seconds, and the screen's multiple of it.
  const besideCell = (s) => (o.beside ? [s.beside ? `${s.beside.pct.toFixed(2)} (${(s.pct / s.beside.pct).toFixed(2)} ×)` : ''] : []);
  // The median second and the bursts (two or more seconds in a row above twice it).
  const secondsCell = (s) => `${s.medianSecondMs.toFixed(1)} / ${s.bursts.length ? s.bursts.map((b) => `${b.seconds} s`).join(' ') : '-'}`;
  const rows = [
    ...(floorBefore ? [['bare window, static page (floor)', pair('pct'), '', '', '', pair('ticksPct'), `${floorBefore.load.toFixed(1)} / ${floorAfter.load.toFixed(1)}`, ...besideCell({}), `${secondsCell(floorBefore)}`]] : []),
    ...[
      ['bare window, a clock ticking each second', ticking],
      ['  the same, drawn as the app draws (no compositing)', tickingAsApp],
    ]
      .filter(([, t]) => t)
      .map(([name, t]) => [name, t.pct.toFixed(2), floor > 0 ? (t.pct / floor).toFixed(1) : '-', '', split(t), t.ticksPct.toFixed(2), t.load.toFixed(1), ...besideCell({}), secondsCell(t)]),
    ...screens.map((s) => [
      s.name,
      s.pct.toFixed(2),
      floor > 0 ? (s.pct / floor).toFixed(1) : '-',
      `≤ ${goal(s.id)}${s.pct <= goal(s.id) ? '' : ' ✗'}`,
      split(s),
      s.ticksPct.toFixed(2),
      s.load.toFixed(1),
      ...besideCell(s),
      secondsCell(s),
    ]),
  ];
  console.log(
    `CPU at rest${o.label ? ` (${o.label})` : ''}: the process tree's CPU time (the scheduler's runtime of ` +
      `every thread) over ${o.seconds} s after ${o.settleS} s to settle, % of one core.\n`,
  );
  const besideHead = o.beside ? ['clock beside, % (screen ×)'] : [];
  console.log(table(rows, ['screen', 'CPU %', '× floor', 'goal', 'ui / web / network', 'ticks %', 'load 1 min', ...besideHead, 'median s ms / bursts']));
  console.log(`\n(${cpus().length} cores; load average now ${loadavg().map((l) => l.toFixed(1)).join(' ')})`);
  const out = path.join(root, 'artifacts', `bench-idle-cpu${o.label ? `-${o.label}` : ''}.json`);
  mkdirSync(path.dirname(out), { recursive: true });
  writeFileSync(out, JSON.stringify({ options: { ...o, screens: [...o.screens] }, floorBefore, floorAfter, ticking, tickingAsApp, screens }, null, 2));
}

inDesktopSession(import.meta.url, main, 'idle-cpu');
