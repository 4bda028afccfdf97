#!/usr/bin/env node
// Time keeping with the window minimized, in the real host: a focus period runs and a reminder
// comes due while the window is minimized for 30 s and for 5 minutes, once with the host's switch
// that keeps page timers at full pace in a hidden window and once with the engine's default
// (hidden pages' timers slowed). Reports the timer's error on return, the display updates while
// hidden and how late the reminder reached the notification server after its minute began.
//
//   scripts/build.sh test     # when out/test/host/gtk/qingribu is missing or older than the sources
//   scripts/with-desktop-session.sh node bench/hidden-window.bench.mjs [--hidden 30,300]
import os from 'node:os';
import { launchApp } from '../tests/e2e/helpers/app.mjs';
import { measureHiddenWindow } from '../tests/e2e/helpers/hidden-window.mjs';

function hiddenSeconds(argv) {
  const at = argv.indexOf('--hidden');
  const list = at < 0 ? [30, 300] : String(argv[at + 1] ?? '').split(',').map(Number);
  if (list.length === 0 || list.some((s) => !(s >= 15))) throw new Error('--hidden wants seconds (15 or more), comma-separated');
  return list;
}

const VARIANTS = [
  ['host switch on', undefined],
  ['engine default', 'engine-default'],
];

async function main() {
  const rows = [];
  for (const [label, setting] of VARIANTS) {
    // The test build reads this once, when it builds the web view.
    if (setting) process.env.QINGRIBU_TEST_HIDDEN_TIMERS = setting;
    else delete process.env.QINGRIBU_TEST_HIDDEN_TIMERS;
    const app = await launchApp();
    try {
      for (const seconds of hiddenSeconds(process.argv.slice(2))) {
        const r = await measureHiddenWindow(app, { hiddenMs: seconds * 1000 });
        rows.push([label, seconds, r.visibilityWhileMinimized, r.shown, r.timerErrorSeconds.toFixed(2),
          r.displayUpdatesWhileHidden, r.longestGapWhileHiddenMs ?? '-', r.reminderTime, r.reminderLateMs ?? 'missing']);
        console.error(`${label}, ${seconds} s: ${JSON.stringify(r)}`);
      }
    } finally {
      await app.close();
    }
  }
  const header = ['host setting', 'hidden s', 'page saw', 'shown', 'timer error s', 'updates hidden', 'longest gap ms', 'reminder', 'late ms'];
  const widths = header.map((h, c) => Math.max(h.length, ...rows.map((r) => String(r[c]).length)));
  const line = (cells) => cells.map((cell, c) => String(cell).padEnd(widths[c])).join('  ');
  console.log('Timer error: shown seconds minus the true seconds left on return (a display of whole');
  console.log('seconds rounded up is 0 to 1 s ahead). Late: Notify at the server after the minute began.\n');
  console.log([line(header), widths.map((w) => '-'.repeat(w)).join('  '), ...rows.map(line)].join('\n'));
  console.log(`\n(load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
}

await main();
