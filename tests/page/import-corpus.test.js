// Bad settings files through the real import path (file input → FileReader → parse → records →
// storage → redraw). Each file either fails with a message and changes nothing — every storage key
// byte-identical, the records as they were — or gives a sound result: the records hold exactly
// what storage holds, and every tab draws them. Large and deep files are made here, not committed.
import { test, before, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { MEMBERS, STORAGE_KEYS } from '../../page/records/keys.js';
import { discardDraft, getDraft } from '../../page/records/draft.js';
import { registerViews } from '../../page/register-views.js';
import { switchTab } from '../../page/shell/views.js';
import { exportText } from '../../page/settings-file/export-file.js';
import { wireDataCard } from '../../page/data/data-card-wiring.js';
import { wireSettingsPage } from '../../page/settings/wire-settings.js';
import { MAX_DEPTH, NOT_JSON, TOO_DEEP } from '../../page/settings-file/import-rules.js';
import { STORAGE_FULL } from '../../page/records/write-failure.js';

const CURRENT = {
  schedule: [{ time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息' }],
  tasks: [{ id: 'hw', name: '作业', target: '≥5页', emoji: '📝' }],
  alarms: [{ time: '07:30', content: '起床', enabled: true, repeat: 'daily' }],
  taskCheck: { '2026-08-03': { hw: true } },
  reading: [{ bookId: 'book1', date: '2026-08-03', amount: 12 }],
  milestoneDone: {},
  shortTermMilestones: [{ date: '2026-08-20', name: '读完一本书' }],
  readingPlans: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' }],
  profile: { name: '小明', stage: '三年级', birthday: '2016-05-01', startDate: '2026-07-01' },
};
const TABS = ['today', 'check', 'timer', 'read', 'settings'];
const DONE = '导入成功，设置与记录已更新 ✅';

const utf8 = (text) => new TextEncoder().encode(text);
function utf16(text, { littleEndian = true, bom = true } = {}) {
  const bytes = new Uint8Array((text.length + (bom ? 1 : 0)) * 2);
  const view = new DataView(bytes.buffer);
  let at = 0;
  if (bom) {
    view.setUint16(0, 0xfeff, littleEndian);
    at = 2;
  }
  for (let i = 0; i < text.length; i += 1, at += 2) view.setUint16(at, text.charCodeAt(i), littleEndian);
  return bytes;
}
const nested = (depth, inner) => '['.repeat(depth) + inner + ']'.repeat(depth);
const nestedObject = (depth, inner) => '{"a":'.repeat(depth) + inner + '}'.repeat(depth);
const exported = exportText(CURRENT);
// What a file that is not JSON is told: our own words, then the parser's.
const parseError = (text) => {
  try {
    JSON.parse(text);
  } catch (error) {
    return `${NOT_JSON}（${error.message}）`;
  }
  throw new Error('parses');
};

// name, the file's bytes or text, and either `fails` (the alert's message after "导入失败：", a
// text or a pattern) or `check(records)` for the sound result.
const CASES = [
  { name: 'truncated in the middle', file: exported.slice(0, exported.length / 2), fails: parseError(exported.slice(0, exported.length / 2)) },
  { name: 'an empty file', file: '', fails: parseError('') },
  { name: 'only white space', file: ' \n\t ', fails: parseError(' \n\t ') },
  { name: 'text after the object', file: exported + ' x', fails: parseError(exported + ' x') },
  { name: 'NaN and a trailing comma', file: '{"reading":[{"amount":NaN},]}', fails: parseError('{"reading":[{"amount":NaN},]}') },
  { name: 'the bytes of a picture', file: new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]), fails: new RegExp(`^${NOT_JSON}（.+）$`, "s") },
  { name: 'UTF-16 without a byte-order mark', file: utf16(exported, { bom: false }), fails: new RegExp(`^${NOT_JSON}（.+）$`, "s") },
  {
    name: 'a UTF-8 byte-order mark',
    file: new Uint8Array([0xef, 0xbb, 0xbf, ...utf8(exported)]),
    check: (records) => assert.deepEqual(records, CURRENT),
  },
  { name: 'UTF-16 little-endian with its mark', file: utf16(exported), check: (records) => assert.deepEqual(records, CURRENT) },
  { name: 'UTF-16 big-endian with its mark', file: utf16(exported, { littleEndian: false }), check: (records) => assert.deepEqual(records, CURRENT) },
  {
    name: 'bytes that are not UTF-8 inside a text',
    file: new Uint8Array([...utf8('{"profile":{"name":"'), 0xff, 0xc3, 0x28, ...utf8('"}}')]),
    check: (records) => assert.equal(records.profile.name, '\ufffd\ufffd('),
  },
  {
    name: '50 MB of reading log: more than storage holds',
    file: `{"reading":[${Array(1_000_000).fill('{"bookId":"book1","date":"2026-08-03","amount":1}').join(',')}]}`,
    fails: STORAGE_FULL,
  },
  { name: 'a 50 MB name', file: `{"profile":{"name":"${'晴'.repeat(50 * 1024 * 1024 / 3)}"}}`, fails: STORAGE_FULL },
  { name: 'lists nested 10,000 deep in every member', file: `{${MEMBERS.map((m) => `"${m}":${nested(10_000, '1')}`).join(',')}}`, fails: TOO_DEEP },
  {
    name: 'objects nested 10,000 deep inside an entry',
    file: JSON.stringify({ schedule: [{ time: '08:00-09:00', content: 'X' }] }).replace('"X"', nestedObject(10_000, '"深"')),
    fails: TOO_DEEP,
  },
  {
    name: 'nesting just within the limit is taken as it stands',
    file: `{"profile":{"name":"深","x":${nested(MAX_DEPTH - 3, '1')}},"taskCheck":{"2026-08-05":${nestedObject(MAX_DEPTH - 3, 'true')}}}`,
    check: (records) => assert.equal(records.profile.name, '深'),
  },
  {
    name: 'wrong kinds in every member',
    file: JSON.stringify({
      schedule: { time: '08:00' }, tasks: 'hw', alarms: 5, shortTermMilestones: null, readingPlans: true,
      profile: [1], taskCheck: [1], reading: { bookId: 'book1' }, milestoneDone: 'done',
    }),
    // Refused whole, naming each member: importing it once erased the profile and said it succeeded.
    fails: '文件里的「作息表」（schedule）不是列表；「每日任务」（tasks）不是列表；「闹钟」（alarms）不是列表；' +
      '「里程碑」（shortTermMilestones）不是列表；「阅读计划」（readingPlans）不是列表；「档案」（profile）不是档案记录；' +
      '「打卡记录」（taskCheck）不是记录表；「阅读记录」（reading）不是列表；「里程碑完成记录」（milestoneDone）不是记录表',
  },
  {
    name: 'wrong kinds in every field of every entry',
    file: JSON.stringify(wrongFields()),
    check: (records) => assert.equal(records.schedule.length, 6),
  },
  {
    name: 'numbers where texts belong',
    file: JSON.stringify({
      schedule: [{ time: 800, content: 5, emoji: 1, type: 2 }],
      tasks: [{ id: 7, name: 123, target: 4.5, emoji: 0 }],
      alarms: [{ time: 730, content: 9, enabled: 1, repeat: 0 }],
      shortTermMilestones: [{ date: 20260820, name: 1e21 }],
      readingPlans: [{ id: 1, name: 7, mode: 3, daily: '15', total: 'abc', startDate: 20260801 }],
      reading: [{ bookId: 1, date: 20260803, amount: '12' }],
      taskCheck: { 20260803: { 7: 1 } },
      milestoneDone: { 1: 1 },
      profile: { name: 42, birthday: 20160501, stage: 3, startDate: -1, gender: 0 },
    }),
    check: (records) => assert.equal(records.profile.name, 42),
  },
  {
    name: 'numbers beyond the double range and below zero',
    file: '{"readingPlans":[{"id":"b","name":"大书","mode":"pages","daily":1e400,"total":-1e400,"startDate":"2026-08-01"}],' +
      '"reading":[{"bookId":"b","date":"2026-08-03","amount":1e400},{"bookId":"b","date":"2026-08-03","amount":-5}]}',
    check: (records) => {
      assert.deepEqual(records.readingPlans[0], { id: 'b', name: '大书', mode: 'pages', daily: null, total: null, startDate: '2026-08-01' });
      assert.deepEqual(records.reading.map((entry) => entry.amount), [null, -5]);
    },
  },
  {
    name: 'dates and times that are no dates and times',
    file: JSON.stringify({
      schedule: [{ time: '25:99-99:00', content: 'a' }, { time: '', content: 'b' }, { time: '08:00', content: 'c' }],
      alarms: [{ time: '24:00', content: 'x', repeat: 'weekday' }, { time: 'abc', content: 'y', repeat: 'sometimes' }],
      shortTermMilestones: [{ date: '2026-02-30', name: 'm' }, { date: 'soon', name: 'n' }],
      readingPlans: [{ id: 'b', name: 'B', mode: 'chapters', daily: 1, total: 10, startDate: '9999-99-99' }],
      reading: [{ bookId: 'b', date: 'yesterday', amount: 1 }, { bookId: 'b', date: '2026-13-45', amount: 2 }],
      taskCheck: { garbage: { hw: true }, '2026-08-03': 'yes' },
      milestoneDone: { '||': true, 'soon||n': true },
      profile: { name: '小红', birthday: 'abc', startDate: '2030-01-01' },
    }),
    check: (records) => assert.equal(records.profile.name, '小红'),
  },
  {
    name: '__proto__ and constructor keys everywhere',
    file: '{"__proto__":{"schedule":[],"polluted":1},"constructor":{"prototype":{"polluted":1}},' +
      '"tasks":[{"id":"__proto__","name":"原型"},{"id":"constructor","name":"构造"},{"id":"hasOwnProperty","name":"自有"}],' +
      '"taskCheck":{"__proto__":{"__proto__":true},"2026-08-05":{"__proto__":true,"constructor":true,"toString":true}},' +
      '"milestoneDone":{"__proto__":true,"constructor":true},' +
      '"profile":{"__proto__":{"name":"注入"},"constructor":"c"}}',
    check: (records) => {
      assert.equal({}.polluted, undefined);
      assert.equal(Object.prototype.polluted, undefined);
      assert.deepEqual(records.schedule, CURRENT.schedule);
      assert.equal(records.profile.name, undefined);
      assert.ok(Object.hasOwn(records.taskCheck, '__proto__'));
      assert.equal(Object.getPrototypeOf(records.taskCheck['2026-08-05']), Object.prototype);
      assert.equal(records.taskCheck['2026-08-05'].toString, true);
      // The tasks "__proto__" and "constructor" are ticked; "toString" is no task.
      switchTab('check');
      assert.equal(document.getElementById('todayCount').textContent, '2');
    },
  },
  {
    name: 'duplicate keys: the last one counts',
    file: '{"tasks":[],"tasks":[{"id":"a","name":"后者"}],"profile":{"name":"甲","name":"乙"}}',
    check: (records) => {
      assert.deepEqual(records.tasks, [{ id: 'a', name: '后者' }]);
      assert.equal(records.profile.name, '乙');
    },
  },
  {
    name: 'control characters, lone surrogates and NUL in texts',
    file: '{"profile":{"name":"a\\u0000b\\u0007\\ud800\\u202e"},"tasks":[{"id":"\\u0000","name":"\\udfff\\n\\r\\t"}]}',
    check: (records) => {
      assert.equal(records.profile.name, 'a\u0000b\u0007\ud800\u202e');
      // Mark-up cannot carry a NUL: the parser drops it; every other character shows as stored.
      assert.equal(document.querySelector('#subTitle .sub-name').textContent, 'ab\u0007\ud800\u202e');
    },
  },
];

// Every field of every entry of every list, and the entries themselves, of the wrong kind.
function wrongFields() {
  const odd = [null, true, [1, 2], { x: 1 }, -1];
  const entry = (fields) => Object.fromEntries(fields.map((field, i) => [field, odd[i % odd.length]]));
  const list = (fields) => [...odd.slice(0, 5).map((value, i) => entry(fields.map((_, j) => fields[(i + j) % fields.length]))), entry(fields)];
  return {
    schedule: list(['time', 'content', 'emoji', 'type']),
    tasks: list(['id', 'name', 'target', 'emoji']),
    alarms: list(['time', 'content', 'enabled', 'repeat']),
    shortTermMilestones: list(['date', 'name']),
    readingPlans: list(['id', 'name', 'mode', 'daily', 'total', 'startDate', 'done', 'doneDate']),
    reading: list(['bookId', 'date', 'amount']).map((e, i) => ({ ...e, bookId: ['book1', 7, true, { a: 1 }, [1], null][i] })),
    taskCheck: { '2026-08-03': [true], '2026-08-04': null, '2026-08-05': { hw: 'yes', x: { y: 1 } } },
    milestoneDone: { '2026-08-20||读完一本书': 'true', x: null },
    profile: { name: { a: 1 }, gender: [1], birthday: true, stage: null, startDate: { y: 2026 } },
  };
}

let alerts;

before(() => registerViews());
after(() => setClock(null));
beforeEach(() => {
  installDom();
  wireDataCard();
  wireSettingsPage();
  discardDraft();
  setClock(() => new Date(2026, 7, 5, 9, 0).getTime());
  localStorage.clear();
  for (const member of MEMBERS) {
    AppState[member] = structuredClone(CURRENT[member]);
    localStorage.setItem(STORAGE_KEYS[member], JSON.stringify(CURRENT[member]));
  }
  localStorage.setItem('undefined', '"cool"');
  alerts = [];
  window.alert = (text) => alerts.push(text);
});

function storedTexts() {
  return Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key)]));
}

async function importFile(content) {
  const input = document.getElementById('importFile');
  const file = new window.File([content], 'settings.json', { type: 'application/json' });
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  input.dispatchEvent(new window.Event('change', { bubbles: true }));
  for (let waited = 0; waited < 60_000 && alerts.length === 0; waited += 5) await new Promise((r) => setTimeout(r, 5));
}

test('bad settings files: a clear failure that changes nothing, or a sound result', async (t) => {
  assert.ok(CASES.length >= 20);
  for (const c of CASES) {
    await t.test(c.name, async () => {
      const before = storedTexts();
      await importFile(c.file);
      assert.equal(alerts.length, 1, 'one alert');
      if (c.fails !== undefined) {
        assert.ok(alerts[0].startsWith('导入失败：'), alerts[0]);
        const message = alerts[0].slice('导入失败：'.length);
        if (typeof c.fails === 'string') assert.equal(message, c.fails);
        else assert.match(message, c.fails);
        assert.deepEqual(storedTexts(), before, 'storage byte-identical');
        for (const member of MEMBERS) assert.deepEqual(AppState[member], CURRENT[member], member);
        return;
      }
      assert.equal(alerts[0], DONE);
      const records = {};
      for (const member of MEMBERS) {
        records[member] = AppState[member];
        assert.deepEqual(JSON.parse(localStorage.getItem(STORAGE_KEYS[member])), AppState[member], `${member}: records hold what storage holds`);
      }
      assert.equal(localStorage.getItem('undefined'), '"cool"', 'theme untouched');
      assert.ok(getDraft(), 'a fresh draft');
      for (const tab of TABS) switchTab(tab);
      c.check(records);
    });
  }
});
