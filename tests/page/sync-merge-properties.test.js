// Random edits on three devices, synced in random orders through folders that a sync program
// carries between them in random partitions: every device ends with the same records, and every
// tick, log entry and row added anywhere is there unless some device deleted it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { canonical } from '../../page/sync/align.js';
import { carry, devicesInSpace, syncedView } from './helpers/sync-fixtures.js';

const DAYS = ['2026-08-01', '2026-08-02', '2026-08-03'];
const TASKS = ['hw', 'math', 'read'];
const LISTS = ['schedule', 'shortTermMilestones', 'alarms'];

const device = fc.integer({ min: 0, max: 2 });
const op = fc.oneof(
  fc.record({ kind: fc.constant('tick'), device, day: fc.constantFrom(...DAYS), task: fc.constantFrom(...TASKS), on: fc.boolean() }),
  fc.record({ kind: fc.constant('log'), device }),
  fc.record({ kind: fc.constant('unlog'), device, at: fc.nat() }),
  fc.record({ kind: fc.constant('add'), device, list: fc.constantFrom(...LISTS), at: fc.nat() }),
  fc.record({ kind: fc.constant('edit'), device, list: fc.constantFrom(...LISTS), at: fc.nat(), text: fc.string({ maxLength: 4 }) }),
  fc.record({ kind: fc.constant('delete'), device, list: fc.constantFrom(...LISTS), at: fc.nat() }),
  fc.record({ kind: fc.constant('move'), device, list: fc.constantFrom(...LISTS), at: fc.nat(), to: fc.nat() }),
  fc.record({ kind: fc.constant('profile'), device, field: fc.constantFrom('name', 'stage'), text: fc.string({ maxLength: 4 }) }),
  fc.record({ kind: fc.constant('sync'), device }),
  fc.record({ kind: fc.constant('carry'), from: device, to: device }),
);

// The field a list's added rows are known by, never edited; the field edits change.
const MARK = { schedule: 'content', shortTermMilestones: 'name', alarms: 'content' };
const EDITED = { schedule: 'time', shortTermMilestones: 'date', alarms: 'time' };

async function play(ops) {
  const devices = await devicesInSpace(3);
  const added = { rows: new Set(), log: new Set(), ticks: new Set() };
  const removed = { rows: new Set(), log: new Set(), ticks: new Set() };
  let serial = 0;
  for (const step of ops) {
    const { records, session } = devices[step.device ?? 0];
    const mark = () => `m${(serial += 1)}`;
    switch (step.kind) {
      case 'tick':
        records.change('taskCheck', (check) => {
          check[step.day] = { ...check[step.day], [step.task]: step.on };
        });
        (step.on ? added : removed).ticks.add(`${step.day}/${step.task}`);
        break;
      case 'log': {
        const entry = { bookId: 'book1', date: DAYS[serial % 3], amount: serial + 1, note: mark() };
        records.change('reading', (log) => void log.push(entry));
        added.log.add(entry.note);
        break;
      }
      case 'unlog':
        records.change('reading', (log) => {
          if (log.length === 0) return;
          const [entry] = log.splice(step.at % log.length, 1);
          removed.log.add(entry.note);
        });
        break;
      case 'add': {
        const row = { [MARK[step.list]]: mark(), [EDITED[step.list]]: '00:00' };
        records.change(step.list, (list) => void list.splice(step.at % (list.length + 1), 0, row));
        added.rows.add(row[MARK[step.list]]);
        break;
      }
      case 'edit':
        records.change(step.list, (list) => {
          if (list.length > 0) list[step.at % list.length] = { ...list[step.at % list.length], [EDITED[step.list]]: step.text };
        });
        break;
      case 'delete':
        records.change(step.list, (list) => {
          if (list.length === 0) return;
          const [row] = list.splice(step.at % list.length, 1);
          removed.rows.add(row[MARK[step.list]]);
        });
        break;
      case 'move':
        records.change(step.list, (list) => {
          if (list.length < 2) return;
          const [row] = list.splice(step.at % list.length, 1);
          list.splice(step.to % (list.length + 1), 0, row);
        });
        break;
      case 'profile':
        records.change('profile', (profile) => ({ ...profile, [step.field]: step.text }));
        break;
      case 'sync': {
        const status = await session.sync();
        assert.equal(status.fatal, null);
        assert.deepEqual(status.problems, []);
        break;
      }
      case 'carry':
        carry(devices[step.from], devices[step.to]);
        break;
    }
  }
  // Everyone meets everyone, twice round.
  for (let round = 0; round < 2; round += 1) {
    for (const one of devices) {
      await one.session.sync();
      for (const other of devices) carry(one, other);
    }
  }
  for (const one of devices) await one.session.sync();
  return { devices, added, removed };
}

test('three devices end with the same records, and nothing added is lost unless it was deleted', async () => {
  await fc.assert(
    fc.asyncProperty(fc.array(op, { maxLength: 60 }), async (ops) => {
      const { devices, added, removed } = await play(ops);
      // A profile field left empty is no field: the form writes every field it shows.
      const shown = (view) => ({ ...view, profile: Object.fromEntries(Object.entries(view.profile ?? {}).filter(([, field]) => field !== '')) });
      const views = devices.map(({ records }) => canonical(shown(syncedView(records))));
      assert.equal(views[1], views[0]);
      assert.equal(views[2], views[0]);
      const { state } = devices[0].records;
      const rows = new Set(LISTS.flatMap((list) => state[list].map((row) => row[MARK[list]])));
      for (const mark of added.rows) if (!removed.rows.has(mark)) assert.ok(rows.has(mark), `row ${mark}`);
      const log = new Set(state.reading.map((entry) => entry.note));
      for (const note of added.log) if (!removed.log.has(note)) assert.ok(log.has(note), `log entry ${note}`);
      for (const tick of added.ticks) {
        const [day, task] = tick.split('/');
        if (!removed.ticks.has(tick)) assert.equal(state.taskCheck[day]?.[task], true, `tick ${tick}`);
      }
    }),
    { numRuns: 200 },
  );
});
