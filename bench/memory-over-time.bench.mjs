#!/usr/bin/env node
// Memory of the real window left open with three years of records while a reminder comes due
// every minute: the process tree's PSS (bench/lib/tree-pss.mjs, split only within the benchmark's
// desktop session) once a minute, and the notifications the mock server received in each minute.
// The figure that matters is the PSS at the end against the PSS after the first minute: a page
// that leaks with every reminder, redraw or clock tick grows minute by minute.
//
// With --hidden the app starts as the autostart entry starts it (--background): the window is never
// mapped, and the reminders must still reach the notification server.
//
// Usage: node bench/memory-over-time.bench.mjs [--minutes 30] [--hidden] [--build out/release] [--test-build out/test]
//   (needs both builds: the test build writes the records; starts its own desktop session)
import { mkdirSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inDesktopSession, launch, memoryOfTree, releaseApp, sleep, wallMs } from './lib/app-start.mjs';
import { largeRecords, storageEntries } from './lib/large-data.mjs';
import { seedProfile } from './lib/seed-profile.mjs';
import { table } from './lib/report.mjs';
import { notifications } from '../tests/e2e/helpers/session.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const GOAL = 0.05; // end within 5 % of the first minute

function options(argv) {
  const o = { minutes: 30, hidden: false, build: path.join(root, 'out/release'), testBuild: path.join(root, 'out/test') };
  for (let i = 0; i < argv.length; i += 2) {
    if (argv[i] === '--hidden') {
      o.hidden = true;
      i -= 1;
      continue;
    }
    const [flag, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`option ${flag} needs a value`);
    if (flag === '--minutes') o.minutes = Number(value);
    else if (flag === '--build') o.build = path.resolve(value);
    else if (flag === '--test-build') o.testBuild = path.resolve(value);
    else throw new Error(`unknown option ${flag}`);
  }
  if (!(o.minutes >= 2)) throw new Error('--minutes must be at least 2');
  return o;
}

const hhmm = (date) => `${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;

// The large records, with their first reminders moved to every minute from `from` on, for
// `count` minutes (daily and on, so each of them fires whatever the day).
function recordsWithMinuteReminders(from, count) {
  const records = largeRecords(1, { today: from });
  if (records.alarms.length < count) throw new Error(`only ${records.alarms.length} reminders for ${count} minutes`);
  for (let i = 0; i < count; i += 1) {
    const at = new Date(from.getTime() + i * 60000);
    Object.assign(records.alarms[i], { time: hhmm(at), enabled: true, repeat: 'daily' });
  }
  return records;
}

const mib = (kib) => (kib / 1024).toFixed(1);

async function main() {
  const o = options(process.argv.slice(2));
  const home = path.join(process.env.QINGRIBU_SESSION_DIR, 'records', 'large');
  const subject = {
    ...releaseApp(o.build, {
      hidden: o.hidden,
      env: { XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache') },
    }),
    prepare() {}, // the records were written straight into the profile
  };

  // Reminders from the next minute on, so one is due in the first measured minute too (the first
  // tone and notification cost a few MiB once); those due while the records are written fire in
  // the writing window. Writing and starting take under two minutes, hence the spare ones.
  const firstDue = new Date(Math.ceil((Date.now() + 1000) / 60000) * 60000);
  console.log(`writing three years of records, reminders every minute from ${hhmm(firstDue)}`);
  await seedProfile({
    binary: path.join(o.testBuild, 'host/gtk/qingribu'),
    dataHome: subject.env.XDG_DATA_HOME,
    cacheHome: subject.env.XDG_CACHE_HOME,
    entries: storageEntries(recordsWithMinuteReminders(firstDue, o.minutes + 4)),
  });
  const notifiedBefore = (await notifications()).length;

  const run = await launch(subject, { cold: false });
  const ready = o.hidden ? 'hidden (no window mapped), loaded' : 'painted';
  console.log(`${ready} after ${run.result.paintedMs.toFixed(0)} ms; sampling once a minute for ${o.minutes} minutes`);
  const samples = [];
  let notified = notifiedBefore;
  try {
    for (let minute = 1; minute <= o.minutes; minute += 1) {
      await sleep(run.paintedWall + minute * 60000 - wallMs());
      const memory = memoryOfTree(run.child.pid);
      const total = (await notifications()).length;
      samples.push({ minute, load1: loadavg()[0], notifications: total - notified, ...memory });
      notified = total;
      const s = samples.at(-1);
      console.log(
        `minute ${String(minute).padStart(2)}  PSS ${mib(s.totalKiB)} MiB (web ${mib(s.parts.web ?? 0)}, ui ${mib(s.parts.ui ?? 0)}, ` +
          `network ${mib(s.parts.network ?? 0)})  notifications ${s.notifications}`,
      );
    }
  } finally {
    await run.stop();
  }

  const first = samples[0];
  const last = samples.at(-1);
  const change = last.totalKiB / first.totalKiB - 1;
  const peak = samples.reduce((a, b) => (b.totalKiB > a.totalKiB ? b : a));
  const quiet = samples.filter((s) => s.minute > 1 && s.notifications < 1).map((s) => s.minute);
  const groups = ['web', 'ui', 'network'];
  // Least-squares slope of the PSS over the minutes after the first (the first tone and
  // notification cost a few MiB once), in MiB per hour.
  const fit = samples.slice(1);
  const meanX = fit.reduce((a, s) => a + s.minute, 0) / fit.length;
  const meanY = fit.reduce((a, s) => a + s.totalKiB, 0) / fit.length;
  const slope =
    (fit.reduce((a, s) => a + (s.minute - meanX) * (s.totalKiB - meanY), 0) /
      (fit.reduce((a, s) => a + (s.minute - meanX) ** 2, 0) || 1)) *
    (60 / 1024);
  const text = [
    `window: ${o.hidden ? 'hidden from the start (--background, as the autostart entry)' : 'shown'}`,
    table(
      [
        ['process tree PSS', `${mib(first.totalKiB)} MiB`, `${mib(last.totalKiB)} MiB`, (1 + change).toFixed(3), `${mib(peak.totalKiB)} MiB`],
        ...groups.map((g) => [
          `  ${g} process`,
          `${mib(first.parts[g] ?? 0)} MiB`,
          `${mib(last.parts[g] ?? 0)} MiB`,
          ((last.parts[g] ?? 0) / (first.parts[g] || 1)).toFixed(3),
          `${mib(peak.parts[g] ?? 0)} MiB`,
        ]),
      ],
      ['', 'after 1 min', `after ${o.minutes} min`, 'end / first', `peak (minute ${peak.minute})`],
    ),
    '',
    `end within ${GOAL * 100} % of the first minute: ${Math.abs(change) <= GOAL ? 'met' : 'MISSED'} (${(change * 100).toFixed(1)} %)`,
    `slope: ${slope.toFixed(2)} MiB per hour (least squares over minutes 2–${o.minutes}; ${(slope * 8).toFixed(1)} MiB over 8 hours at that rate)`,
    `notifications: ${notified - notifiedBefore} in ${o.minutes} minutes; minutes without one after the first: ${quiet.length ? quiet.join(', ') : 'none'}`,
    `load average (1 min) at the samples: ${Math.min(...samples.map((s) => s.load1)).toFixed(2)}–${Math.max(...samples.map((s) => s.load1)).toFixed(2)} on ${cpus().length} CPUs`,
  ].join('\n');
  console.log(`\n${text}`);

  mkdirSync(path.join(root, 'artifacts'), { recursive: true });
  const out = path.join(root, `artifacts/bench-memory-over-time${o.hidden ? '-hidden' : ''}.json`);
  writeFileSync(out, JSON.stringify({ options: o, samples, table: text }, null, 2));
  console.log(`\nall figures: ${path.relative(root, out)}`);
}

inDesktopSession(import.meta.url, main, 'memory-over-time bench');
