// Reading progress and the log's export text, as pure computations; the CSV file's bytes and name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { readingProgress, unitLabel } from '../../page/reading/reading-progress.js';
import { deleteShownEntry, logCsv, sortedLog } from '../../page/reading/reading-log.js';
import { CSV_TYPE, csvBlob } from '../../page/reading/csv-export.js';

const plan = (fields) => ({ id: 'b1', name: '父与子', mode: 'pages', daily: 10, total: 200, startDate: '2026-08-01', ...fields });
const logOf = (...entries) => entries.map(([date, amount, bookId = 'b1']) => ({ bookId, date, amount }));

test('progress of one plan against its log', async (t) => {
  const cases = [
    {
      name: 'the log reaches the total: finished on the latest log date, total to be stored negated',
      plan: plan(),
      log: logOf(['2026-08-05', 120], ['2026-08-03', 80], ['2026-08-09', 5, 'other']),
      progress: { read: 200, total: 200, pct: 100, done: true, startDate: '2026-08-01', finishDate: '2026-08-05', days: 5 },
      finish: { total: -200, finishDate: '2026-08-05' },
    },
    {
      name: 'above the total: 100 % and a finish',
      plan: plan({ total: 40, startDate: '' }),
      log: logOf(['2026-08-04', 30], ['2026-08-02', 30]),
      progress: { read: 60, total: 40, pct: 100, done: true, startDate: '2026-08-02', finishDate: '2026-08-04', days: 3 },
      finish: { total: -40, finishDate: '2026-08-04' },
    },
    {
      name: 'no total: never finishes by itself, 0 %',
      plan: plan({ total: 0 }),
      log: logOf(['2026-08-02', 500]),
      progress: { read: 500, total: 0, pct: 0, done: false, startDate: '2026-08-01', finishDate: '', days: 0 },
      finish: null,
    },
    {
      name: 'in progress: the percentage rounds halves up',
      plan: plan({ total: 8 }),
      log: logOf(['2026-08-02', 1]),
      progress: { read: 1, total: 8, pct: 13, done: false, startDate: '2026-08-01', finishDate: '', days: 0 },
      finish: null,
    },
    {
      name: 'undone while the log is still at the total: finished again at once with the latest log date',
      plan: plan({ total: 200, finishDate: '' }),
      log: logOf(['2026-08-06', 100], ['2026-08-07', 100]),
      progress: { read: 200, total: 200, pct: 100, done: true, startDate: '2026-08-01', finishDate: '2026-08-07', days: 7 },
      finish: { total: -200, finishDate: '2026-08-07' },
    },
    {
      name: 'finished by itself earlier (negative total): left as it is, even with the log cleared',
      plan: plan({ total: -200, finishDate: '2026-08-05' }),
      log: [],
      progress: { read: 0, total: 200, pct: 0, done: true, startDate: '2026-08-01', finishDate: '2026-08-05', days: 5 },
      finish: null,
    },
    {
      name: 'marked done on the start date: 1 day',
      plan: plan({ finishDate: '2026-08-01' }),
      log: logOf(['2026-08-01', 10]),
      progress: { read: 10, total: 200, pct: 5, done: true, startDate: '2026-08-01', finishDate: '2026-08-01', days: 1 },
      finish: null,
    },
    {
      name: 'a finish before the start: 1 day',
      plan: plan({ startDate: '2026-08-20', finishDate: '2026-08-03' }),
      log: [],
      progress: { read: 0, total: 200, pct: 0, done: true, startDate: '2026-08-20', finishDate: '2026-08-03', days: 1 },
      finish: null,
    },
    {
      name: 'finished with no dates at all: no start, 0 days',
      plan: plan({ startDate: '', total: -50 }),
      log: logOf(['', 50]),
      progress: { read: 50, total: 50, pct: 100, done: true, startDate: '', finishDate: '', days: 0 },
      finish: null,
    },
    {
      name: 'amounts that are not numbers count 0; a total given as text counts',
      plan: plan({ total: '100' }),
      log: [...logOf(['2026-08-02', 'abc'], ['2026-08-02', null], ['2026-08-02', '30'], ['2026-08-03', 20]), { bookId: 'b1', date: '2026-08-04', amount: { n: 5 } }, null, 'x'],
      progress: { read: 50, total: 100, pct: 50, done: false, startDate: '2026-08-01', finishDate: '', days: 0 },
      finish: null,
    },
    {
      name: 'across a daylight-saving change the days stay whole',
      plan: plan({ startDate: '2026-03-01', finishDate: '2026-03-31' }),
      log: [],
      progress: { read: 0, total: 200, pct: 0, done: true, startDate: '2026-03-01', finishDate: '2026-03-31', days: 31 },
      finish: null,
    },
    {
      name: 'a plan without an id has nothing logged',
      plan: plan({ id: undefined }),
      log: [{ date: '2026-08-02', amount: 300 }],
      progress: { read: 0, total: 200, pct: 0, done: false, startDate: '2026-08-01', finishDate: '', days: 0 },
      finish: null,
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const before = structuredClone(c.plan);
      assert.deepEqual(readingProgress(c.plan, c.log), { progress: c.progress, finish: c.finish });
      assert.deepEqual(c.plan, before, 'the computation itself changes nothing');
    });
  }
});

test('unit labels', () => {
  const modes = ['pages', 'chapters', 'time', undefined, 'pounds', 'constructor', '__proto__', ['time']];
  assert.deepEqual(modes.map(unitLabel), ['页', '章回', '分钟', '页', '页', '页', '页', '页']);
});

const PLANS = [
  { id: 'b1', name: '他说"你好", 然后\n走了', mode: 'chapters' },
  { id: 'b2', name: '西游记', mode: 'time' },
];

test('the log newest first, same-date entries in the order added; deleting by shown position', () => {
  const log = [
    { bookId: 'b1', date: '2026-08-03', amount: 1 },
    { bookId: 'b2', date: '2026-08-05', amount: 2 },
    { bookId: 'b1', date: '2026-08-03', amount: 3 },
    { bookId: 'gone', amount: 4 },
    { bookId: 'b2', date: '2026-08-04', amount: 5 },
  ];
  assert.deepEqual(sortedLog(log).map((e) => e.amount), [2, 5, 1, 3, 4]);
  // Shown third: the earlier-added of the two 08-03 entries.
  assert.equal(deleteShownEntry(log, 2), true);
  assert.deepEqual(log.map((e) => e.amount), [2, 3, 4, 5]);
  // The top row is the newest entry, not the first stored one.
  assert.equal(deleteShownEntry(log, 0), true);
  assert.deepEqual(log.map((e) => e.amount), [3, 4, 5]);
  for (const position of [3, -1, 1.5, NaN]) assert.equal(deleteShownEntry(log, position), false);
  assert.equal(log.length, 3);
});

test('CSV: header, every field quoted with inner quotes doubled, LF between rows; the file has a BOM and UTF-8', async () => {
  const log = [
    { bookId: 'b1', date: '2026-08-03', amount: 2 },
    { bookId: 'b2', date: '2026-08-05', amount: 30 },
    { bookId: 'x"y', amount: '' },
  ];
  const text = logCsv(log, PLANS);
  assert.equal(
    text,
    '"日期","书名","计量","当日进度"\n' +
      '"2026-08-05","西游记","分钟","30"\n' +
      '"2026-08-03","他说""你好"", 然后\n走了","章回","2"\n' +
      '"","未知书(x""y)","","0"',
  );
  const blob = csvBlob(text);
  assert.equal(blob.type, CSV_TYPE);
  const bytes = Buffer.from(await blob.arrayBuffer());
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  assert.equal(bytes.subarray(3).toString('utf8'), text);
  assert.equal(bytes.at(-1), '"'.charCodeAt(0), 'no line feed after the last row');
});

// The name carries the date of the user's calendar, also where UTC is already or still another day.
test('the CSV file is named with the local date', async (t) => {
  const script = `
    const { csvFileName } = await import(${JSON.stringify(new URL('../../page/reading/csv-export.js', import.meta.url).href)});
    const [y, m, d, h] = process.argv.slice(1).map(Number);
    const at = new Date(y, m - 1, d, h, 0, 0);
    console.log(JSON.stringify({ name: csvFileName(at), utc: at.toISOString().slice(0, 10) }));`;
  const cases = [
    ['Asia/Shanghai', '07:00 on 2026-08-03', [2026, 8, 3, 7], '2026-08-02'],
    ['America/Los_Angeles', '23:00 on 2026-08-03', [2026, 8, 3, 23], '2026-08-04'],
  ];
  for (const [zone, when, parts, utcDay] of cases) {
    await t.test(`${zone} at ${when}`, () => {
      const run = spawnSync(process.execPath, ['--input-type=module', '-e', script, ...parts.map(String)], {
        env: { ...process.env, TZ: zone },
        encoding: 'utf8',
        cwd: fileURLToPath(new URL('.', import.meta.url)),
      });
      assert.equal(run.status, 0, run.stderr);
      assert.deepEqual(JSON.parse(run.stdout), { name: '阅读记录_20260803.csv', utc: utcDay });
    });
  }
});
