#!/usr/bin/env node
// Sync costs, as ratios within one run (node, real WebCrypto and Yjs, the folder in memory):
//   - a sync after one tick (the ticking device pushes, seals and writes; the other reads, opens,
//     merges and takes the change), three years of records / the presets (≤ 2 wanted);
//   - the first sync of three years on a device new to the space (absolute time; the real window
//     adds the host's file reading);
//   - a new device merging three devices' files of three years / merging one (≤ 3 wanted);
//   - a device file's size / the export file's size (≤ 2 wanted).
// Scenarios alternate round by round, so drift of the machine hits all alike.
//
// Usage: node bench/sync.bench.mjs [--rounds 15]
import { performance } from 'node:perf_hooks';
import { largeRecords, presetRecords } from './lib/large-data.mjs';
import { median, table } from './lib/report.mjs';
import { exportText } from '../page/settings-file/export-file.js';
import { repairRecords } from '../page/records/repair.js';
import { SyncSession } from '../page/sync/sync-session.js';
import { joinSegments, openReplica, replicaState } from '../page/sync/replica.js';
import { writeMember } from '../page/sync/doc-parts.js';
import { SYNCED_MEMBERS } from '../page/records/merge-table.js';
import { carry, devicesInSpace, memoryFolder, memoryRecords } from '../tests/page/helpers/sync-fixtures.js';
import { addDays, formatDate } from '../page/foundation/dates.js';

const rounds = Number(process.argv[process.argv.indexOf('--rounds') + 1]) || 15;
const THREE_YEARS = largeRecords(1);
const PRESETS = presetRecords();

// Two devices in one space holding `records`, both synced once.
async function pair(records) {
  const devices = await devicesInSpace(2, records);
  for (const device of devices) {
    await device.session.sync();
    for (const other of devices) if (other !== device) carry(device, other);
  }
  await devices[1].session.sync();
  return devices;
}

let day = 0;
async function tickAndSync([a, b]) {
  const date = formatDate(addDays(new Date(2027, 0, 1), (day += 1)));
  const start = performance.now();
  a.records.change('taskCheck', (check) => void (check[date] = { hw: true }));
  await a.session.sync();
  carry(a, b);
  await b.session.sync();
  return performance.now() - start;
}

// A device new to the space, with its kept state as the first device laid it out, merging `count`
// devices' files of the same three years (each with a few days of its own).
async function mergeFiles(count) {
  const devices = await devicesInSpace(count, THREE_YEARS);
  devices.forEach((device, at) => device.records.change('taskCheck', (check) => void (check[`2030-01-0${at + 1}`] = { hw: true })));
  for (const device of devices) await device.session.sync();
  const folder = memoryFolder();
  for (const device of devices) for (const [name, file] of device.folder.files) folder.files.set(name, file);
  const records = memoryRecords(THREE_YEARS);
  const { space, key } = devices[0];
  const session = new SyncSession({
    space,
    deviceId: 'f'.repeat(32),
    deviceName: '新设备',
    key,
    transport: folder,
    records,
    doc: openReplica(),
    keep: () => {},
    backup: async () => true,
    now: () => 0,
  });
  // The new device has adopted the records already: only the merge and taking the result count.
  session.pushed = new Map(SYNCED_MEMBERS.map((member) => [member, records.revision(member)]));
  const start = performance.now();
  await session.sync();
  return performance.now() - start;
}

const pairs = { large: await pair(THREE_YEARS), presets: await pair(PRESETS) };
const samples = { large: [], presets: [], one: [], three: [] };
for (let round = 0; round < rounds; round += 1) {
  samples.large.push(await tickAndSync(pairs.large));
  samples.presets.push(await tickAndSync(pairs.presets));
  samples.one.push(await mergeFiles(1));
  samples.three.push(await mergeFiles(3));
}

function fileRatio(records) {
  const doc = openReplica();
  doc.transact(() => {
    for (const member of SYNCED_MEMBERS) writeMember(doc, member, repairRecords(records)[member]);
  });
  // The sealed file adds its header, nonce and tag (65 bytes) to the segments.
  return { file: joinSegments([replicaState(doc)]).length + 65, exported: Buffer.byteLength(exportText(records)) };
}
const sizes = { large: fileRatio(THREE_YEARS), presets: fileRatio(PRESETS) };
// After a long use: the three-year pair's file, with every tick of the run made.
const used = [...pairs.large[0].folder.files].find(([name]) => name.startsWith('device-'))[1].bytes.length;
const usedExport = Buffer.byteLength(exportText(pairs.large[0].records.state));

const ms = (values) => median(values).toFixed(1);
console.log(
  table(
    [
      ['sync after one tick, three years (ms)', ms(samples.large)],
      ['sync after one tick, presets (ms)', ms(samples.presets)],
      ['  ratio (≤ 2)', (median(samples.large) / median(samples.presets)).toFixed(2)],
      ['first sync of three years, new device (ms)', ms(samples.one)],
      ['merging three devices’ files (ms)', ms(samples.three)],
      ['  three / one (≤ 3)', (median(samples.three) / median(samples.one)).toFixed(2)],
      ['device file / export, three years', (sizes.large.file / sizes.large.exported).toFixed(2)],
      ['device file / export, presets', (sizes.presets.file / sizes.presets.exported).toFixed(2)],
      [`device file / export, after ${rounds * 1} more ticks`, (used / usedExport).toFixed(2)],
      ['export of three years (KB)', (sizes.large.exported / 1024).toFixed(0)],
    ],
    ['measure', 'value'],
  ),
);
