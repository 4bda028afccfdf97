#!/usr/bin/env node
// Cost of the settings page's two heaviest steps as the plan grows: one structural edit (the
// "add a schedule row" button: collect, append, rebuild every editor and the header) and one Save
// settings (collect, store the six members, redraw every view and the header). Baseline: the
// presets; compared with 100 schedule rows, 50 tasks, 200 reminders, 50 milestones and 20 reading
// plans, and with twice that, so the last column shows how the cost grows with the rows (2.00
// is linear). Measured on the real page document in jsdom, data sets alternating batch by batch.
//
// Usage: node bench/settings-edit.bench.mjs [--batches 15] [--batch-ms 80]
import os from 'node:os';
import { performance } from 'node:perf_hooks';
import { installDom } from '../tests/page/helpers/dom-env.js';
import { setClock } from '../page/foundation/clock.js';
import { freshPreset } from '../page/foundation/presets.js';
import { AppState } from '../page/records/app-state.js';
import { ensureDraft, snapshotDraft } from '../page/records/draft.js';
import { registerViews } from '../page/register-views.js';
import { redrawAll } from '../page/shell/views.js';
import { wireSettingsPage } from '../page/settings/wire-settings.js';
import { wireTodayView } from '../page/daily/today-wiring.js';
import { table } from './lib/report.mjs';
import { batchOptions, compareSets, micro } from './lib/cpu-timing.mjs';
import { TODAY, largeRecords } from './lib/large-data.mjs';

const options = (argv) => batchOptions(argv, { batches: 15, batchMs: 80 });

// A plan of `scale` × (100 schedule rows, 50 tasks, 200 reminders, 50 milestones, 20 reading
// plans): the rows of the shared large data set, with more tasks than it has, as editor rows.
function scaledPlan(scale) {
  const { schedule, alarms, shortTermMilestones, readingPlans } = largeRecords(scale);
  return {
    schedule,
    tasks: Array.from({ length: 50 * scale }, (_, i) => ({ id: `t${i}`, name: `任务 ${i}`, target: `${i}页`, emoji: '✅' })),
    alarms,
    shortTermMilestones,
    readingPlans,
  };
}

const presetPlan = () => ({
  schedule: freshPreset('schedule'),
  tasks: freshPreset('tasks'),
  alarms: freshPreset('alarms'),
  shortTermMilestones: freshPreset('shortTermMilestones'),
  readingPlans: freshPreset('readingPlans'),
});

const SETS = { presets: presetPlan(), large: scaledPlan(1), double: scaledPlan(2) };
const EDITOR_ROWS = ['#setSchedule .sched-row', '#setTasks .set-row', '#setAlarms .alarm-row', '#setMilestones .set-row', '#setReadingPlans .rp-row'];
const rowCount = (set) => set.schedule.length + set.tasks.length + set.alarms.length + set.shortTermMilestones.length + set.readingPlans.length;

// Makes the set current in the records, a fresh draft from it, and the page drawn from that.
function use(name) {
  Object.assign(AppState, structuredClone(SETS[name]), { taskCheck: {}, reading: [], milestoneDone: {}, profile: { name: '小明' } });
  snapshotDraft();
  redrawAll();
}

const click = (id) => document.getElementById(id).click();

const OPERATIONS = [
  // The added row is taken off the draft again, unmeasured in effect: the next add collects the
  // rows drawn (one of them stale) and draws one row more than the set has.
  ['add a schedule row', () => {
    click('addScheduleRow');
    ensureDraft().schedule.pop();
  }],
  ['Save settings', () => click('saveSettings')],
];

function main() {
  const { batches, batchMs } = options(process.argv.slice(2));
  installDom();
  setClock(() => TODAY.getTime());
  registerViews();
  wireSettingsPage(document);
  wireTodayView(document);
  document.getElementById('tab-settings').classList.add('active');
  const log = console.log;
  console.log = () => {}; // Save settings logs a line per save

  for (const name of Object.keys(SETS)) {
    use(name);
    const drawn = EDITOR_ROWS.reduce((sum, selector) => sum + document.querySelectorAll(selector).length, 0);
    if (drawn !== rowCount(SETS[name])) throw new Error(`${name}: ${drawn} editor rows drawn, expected ${rowCount(SETS[name])}`);
  }

  const started = performance.now();
  const rows = [];
  for (const [label, fn] of OPERATIONS) {
    const { presets, large, double } = compareSets({ names: Object.keys(SETS), use, fn, batches, batchMs, warmUpMs: 4000 });
    rows.push([
      label,
      micro(presets.median),
      micro(large.median),
      `${(large.spread * 100).toFixed(0)}%`,
      micro(double.median),
      (large.median / presets.median).toFixed(2),
      (double.median / large.median).toFixed(2),
    ]);
  }
  console.log = log;

  console.log(
    `Settings page, node ${process.version}, jsdom; median of ${batches} batches of ~${batchMs} ms CPU each, ` +
      'CPU time per operation in microseconds (IQR of the large set as % of its median).',
  );
  const [p, l, d] = Object.values(SETS).map(rowCount);
  console.log(`presets: ${p} editor rows;  large: ${l} (100 schedule, 50 tasks, 200 reminders, 50 milestones, 20 plans);  double: ${d}.\n`);
  console.log(table(rows, ['operation', 'presets us', 'large us', 'IQR', 'double us', 'large/presets', 'double/large']));
  console.log(`\n(${((performance.now() - started) / 1000).toFixed(1)} s of measuring, load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
  setClock(null);
  process.exit(0); // the save buttons' label timers need not run out
}

main();
