#!/usr/bin/env node
// Cost of the page's recurring work as data grows: one reminder-scheduler tick and one drawing of
// the Today view and of the check tab, with one week of data (the baseline) and with three years
// of check-ins and 200 reminders, measured in the same run on the real page document (jsdom).
// The two data sets alternate batch by batch, so drift of the machine hits both alike.
//
// Usage: node bench/page-views.bench.mjs [--batches 21] [--batch-ms 60]
import os from 'node:os';
import { performance } from 'node:perf_hooks';
import { installDom } from '../tests/page/helpers/dom-env.js';
import { AppState } from '../page/records/app-state.js';
import { setClock } from '../page/foundation/clock.js';
import { freshPreset } from '../page/foundation/presets.js';
import { tickAlarms, resetAlarmTickerForTests } from '../page/reminders/alarm-ticker.js';
import { renderToday } from '../page/daily/today-view.js';
import { renderCheck } from '../page/daily/check-view.js';
import { table } from './lib/report.mjs';
import { batchOptions, compareSets, micro } from './lib/cpu-timing.mjs';
import { checkIns, reminders } from './lib/large-data.mjs';

const options = (argv) => batchOptions(argv, { batches: 21, batchMs: 60 });

// Wednesday 2026-08-05, 03:17:20 local: a minute with no reminder in either data set (the presets'
// first is at 07:30, the 200 from 05:00 on), so every tick is the steady-state one (a pass over the
// list that fires nothing).
const TODAY = new Date(2026, 7, 5, 3, 17, 20);

function dataSet(days, reminderCount) {
  const tasks = freshPreset('tasks');
  return {
    schedule: freshPreset('schedule'),
    tasks,
    alarms: reminderCount === null ? freshPreset('alarms') : reminders(reminderCount),
    // Every day has check-ins, so the streak runs back over all of them.
    taskCheck: checkIns(tasks, days, { today: TODAY }),
    milestoneDone: {},
    shortTermMilestones: freshPreset('shortTermMilestones'),
  };
}

const SETS = {
  small: dataSet(7, null),
  large: dataSet(1096, 200),
};

const OPERATIONS = [
  ['scheduler tick (tickAlarms)', tickAlarms],
  ['renderToday', renderToday],
  ['renderCheck', renderCheck],
];

function use(name) {
  Object.assign(AppState, SETS[name]);
}

// Makes sure the drawings did the work being measured (not a no-op on a missing container).
function checkDrawn() {
  const alarms = document.querySelectorAll('#todayAlarms .alarm-item').length;
  const streak = document.querySelector('#streakBox b')?.textContent;
  return { alarms, streak };
}

const WARM_UP_MS = 3000;

function main() {
  const { batches, batchMs } = options(process.argv.slice(2));
  installDom();
  setClock(() => TODAY.getTime());
  resetAlarmTickerForTests();

  const drawn = {};
  for (const name of Object.keys(SETS)) {
    use(name);
    renderToday();
    renderCheck();
    drawn[name] = checkDrawn();
  }
  if (drawn.large.alarms < 100 || drawn.large.streak !== '1096' || drawn.small.streak !== '7') {
    throw new Error(`the views did not draw the data sets as expected: ${JSON.stringify(drawn)}`);
  }

  const started = performance.now();
  const rows = [];
  for (const [label, fn] of OPERATIONS) {
    const { small, large } = compareSets({ names: ['small', 'large'], use, fn, batches, batchMs, warmUpMs: WARM_UP_MS });
    rows.push([
      label,
      micro(small.median),
      `${(small.spread * 100).toFixed(0)}%`,
      micro(large.median),
      `${(large.spread * 100).toFixed(0)}%`,
      (large.median / small.median).toFixed(2),
    ]);
  }

  console.log(
    `Page views, node ${process.version}, jsdom; median of ${batches} batches of ~${batchMs} ms CPU each, ` +
      `CPU time per operation in microseconds (IQR as % of the median).`,
  );
  console.log('small: presets, 7 days of check-ins, 6 reminders;  large: 1096 days x 6 tasks of check-ins, 200 reminders.\n');
  console.log(table(rows, ['operation', 'small us', 'IQR', 'large us', 'IQR', 'large/small']));
  console.log(`\n(${((performance.now() - started) / 1000).toFixed(1)} s of measuring, load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
  setClock(null);
}

main();
