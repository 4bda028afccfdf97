// Automatic backups on the page: the data card's list (odd and unreadable entries, restoring one),
// the backup before each operation that replaces records and the question when it fails, and the
// daily backup. The host's backup commands are played by a fake bridge (this machine's jsdom has
// no host); the records, storage, views and document are the real ones.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { nowMs, setClock } from '../../page/foundation/clock.js';
import { freshPreset } from '../../page/foundation/presets.js';
import { AppState } from '../../page/records/app-state.js';
import { MEMBERS, STORAGE_KEYS } from '../../page/records/keys.js';
import { discardDraft } from '../../page/records/draft.js';
import { registerViews } from '../../page/register-views.js';
import { exportText } from '../../page/settings-file/export-file.js';
import { wireDataCard } from '../../page/data/data-card-wiring.js';
import { refreshBackupList, wireBackups } from '../../page/backups/backup-wiring.js';
import { useBackupStore } from '../../page/backups/backup-service.js';
import { desktopBackupStore } from '../../page/backups/desktop-backup-store.js';
import { chooseEdition } from '../../page/editions/choose-edition.js';
import { resetDailyBackupForTests, startDailyBackups } from '../../page/backups/daily-backup.js';
import { backupRows, sizeText } from '../../page/backups/backup-rules.js';
import { RESTORE_QUESTION } from '../../page/data/restore-defaults.js';
import { MESSAGES as READING } from '../../page/reading/reading-wiring.js';
import { wireReading } from '../../page/reading/reading-wiring.js';
import { REPLACE_QUESTION, wireGuide } from '../../page/onboarding/guide-wiring.js';
import { openGuide, showGuideStep } from '../../page/onboarding/guide-view.js';

const RECORDS = {
  schedule: [{ time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息' }],
  tasks: [{ id: 'hw', name: '作业', target: '≥5页', emoji: '📝' }],
  alarms: [],
  taskCheck: { '2026-08-03': { hw: true } },
  reading: [{ bookId: 'book1', date: '2026-08-03', amount: 12 }],
  milestoneDone: {},
  shortTermMilestones: [],
  readingPlans: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' }],
  profile: { name: '小明', stage: '三年级' },
};
const NOON = new Date(2026, 7, 5, 12, 0).getTime();

// Stand-in for the host's backup commands: keeps backups in memory, fails on demand, and records
// every call. Errors come as the host words them: the command's name, then the reason.
class FakeBackupHost {
  constructor() {
    this.backups = [];
    this.calls = [];
    this.failWrite = null;
    this.failList = null;
  }
  async invoke(cmd, args) {
    this.calls.push([cmd, args]);
    await Promise.resolve();
    switch (cmd) {
      case 'plugin:backups|write': {
        if (this.failWrite) throw `${cmd}: ${this.failWrite}`;
        const entry = { id: `b${this.backups.length}_${args.reason}`, name: `b${this.backups.length}.json`, time: nowMs(), reason: args.reason, size: args.content.length, readable: true };
        this.backups.push({ entry, content: args.content });
        return entry;
      }
      case 'plugin:backups|list':
        if (this.failList) throw `${cmd}: ${this.failList}`;
        return this.backups.map((b) => b.entry).reverse();
      case 'plugin:backups|read': {
        const found = this.backups.find((b) => b.entry.id === args.id);
        if (!found) throw `${cmd}: 找不到这份备份`;
        return found.content;
      }
      case 'plugin:backups|open_folder':
        return null;
      default:
        throw `Command ${cmd} not allowed by ACL`;
    }
  }
  written() {
    return this.calls.filter(([cmd]) => cmd === 'plugin:backups|write').map(([, args]) => args);
  }
}

let host;
let dialogs;
let answers;

registerViews();
after(() => {
  setClock(null);
  useBackupStore(null);
});
beforeEach(() => {
  installDom();
  host = new FakeBackupHost();
  useBackupStore(desktopBackupStore(host));
  resetDailyBackupForTests();
  wireDataCard();
  wireReading();
  wireGuide();
  discardDraft();
  setClock(() => NOON);
  seed(RECORDS);
  dialogs = [];
  answers = [];
  window.alert = (text) => dialogs.push(['alert', text]);
  window.confirm = (text) => {
    dialogs.push(['confirm', text]);
    return answers.length ? answers.shift() : true;
  };
});

function seed(records) {
  localStorage.clear();
  for (const member of MEMBERS) {
    AppState[member] = structuredClone(records[member]);
    localStorage.setItem(STORAGE_KEYS[member], JSON.stringify(records[member]));
  }
}

function storedTexts() {
  return Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key)]));
}

// Lets the fake host's answers, jsdom's file reading and the handlers after them run; some turns
// are given real time, so a loaded machine does not cut the chain short.
const settle = async () => {
  for (let i = 0; i < 40; i += 1) await new Promise((resolve) => setTimeout(resolve, i < 20 ? 0 : 5));
};

const listRows = () =>
  [...document.querySelectorAll('#backupList li')].map((li) =>
    li.children.length === 0
      ? li.textContent
      : [...li.children].map((child) => (child.tagName === 'BUTTON' ? `[${child.textContent}]` : child.textContent)).join('|'),
  );

test('the list shows odd and unreadable entries without breaking, newest first', async () => {
  const at = (h, m) => new Date(2026, 7, 5, h, m).getTime();
  host.invoke = async (cmd) => {
    assert.equal(cmd, 'plugin:backups|list');
    return [
      { id: 'a', name: 'a.json', time: at(9, 5), reason: 'daily', size: 2048, readable: true },
      null,
      'not an entry',
      { id: 'b', name: 'b.json', time: at(11, 30), reason: 'before-restore-defaults', size: 1536 * 1024, readable: true },
      // Damaged, foreign, or odd in every field: listed as unreadable, with nothing to restore.
      { id: 'c', name: 'c.json', time: at(10, 0), reason: 'daily', size: 10, readable: false },
      { id: null, name: '<img src=x onerror="alert(1)">.txt', time: at(8, 0), reason: '', size: 7, readable: false },
      { name: 'no-id.json', time: 'yesterday', size: -5, readable: true },
      { id: 'd', time: at(7, 0), reason: 'before-something-new', size: 999, readable: true },
      { id: 'e', name: 'e.json', time: Infinity, reason: 42, size: '12', readable: 'yes' },
    ];
  };
  wireBackups();
  await settle();
  assert.equal(document.getElementById('backupBox').hidden, false);
  assert.equal(document.getElementById('openBackupFolder').hidden, false, 'the desktop has a folder to open');
  assert.deepEqual(listRows(), [
    '2026-08-05 11:30|恢复默认前|1.5 MB|[恢复]',
    '2026-08-05 10:00|无法读取|c.json|10 B',
    '2026-08-05 09:05|每日备份|2.0 KB|[恢复]',
    '2026-08-05 08:00|无法读取|<img src=x onerror="alert(1)">.txt|7 B',
    '2026-08-05 07:00|操作前|999 B|[恢复]',
    '—|无法读取|no-id.json|0 B',
    '—|无法读取|e.json|0 B',
  ]);
  assert.equal(document.querySelector('#backupList img'), null);

  // An answer that is no list at all shows an empty list; a failing host says why.
  host.invoke = async () => ({ not: 'a list' });
  await refreshBackupList();
  assert.deepEqual(listRows(), ['还没有自动备份']);
  host.invoke = async (cmd) => {
    throw `${cmd}: 无法读取备份文件夹（Permission denied）`;
  };
  await refreshBackupList();
  assert.deepEqual(listRows(), ['备份列表读不出来：无法读取备份文件夹（Permission denied）']);
});

test('sizes and rows in their edge cases', () => {
  assert.deepEqual([0, 1023, 1024, 1024 * 1024 - 1, 5 * 1024 * 1024, NaN, -1].map(sizeText), ['0 B', '1023 B', '1.0 KB', '1024.0 KB', '5.0 MB', '0 B', '0 B']);
  assert.deepEqual(backupRows(undefined), []);
  assert.deepEqual(backupRows([{ id: '', readable: true, time: 0 }]).map((r) => [r.id, r.why]), [[null, '无法读取']]);
});

// Each operation that replaces or removes records: how to start it, the reason its backup is
// taken for, and whether it changed the records.
const OPERATIONS = [
  {
    name: 'restore defaults',
    reason: 'before-restore-defaults',
    start: () => document.getElementById('restoreDefaults').click(),
    questions: [RESTORE_QUESTION],
    changed: () => AppState.profile === null,
  },
  {
    name: 'clearing the reading log',
    reason: 'before-clear-reading',
    start: () => document.getElementById('clearReadLog').click(),
    questions: [READING.confirmClear],
    changed: () => AppState.reading.length === 0,
  },
  {
    name: 'an import',
    reason: 'before-import',
    start: () => {
      const input = document.getElementById('importFile');
      const file = new window.File([JSON.stringify({ tasks: [{ id: 'new', name: '新任务' }] })], 'x.json');
      Object.defineProperty(input, 'files', { value: [file], configurable: true });
      input.dispatchEvent(new window.Event('change', { bubbles: true }));
    },
    questions: [],
    changed: () => AppState.tasks[0]?.id === 'new',
  },
  {
    name: "the guide's choice of the blank plan",
    reason: 'before-guide-choice',
    start: () => {
      openGuide();
      showGuideStep(3);
      document.querySelector('.demo-card[data-demo="blank"]').click();
      document.querySelector('[data-guide-finish-demo]').click();
    },
    questions: [REPLACE_QUESTION],
    changed: () => AppState.schedule.length === 0,
  },
];

test('each operation backs up the records it replaces, first', async (t) => {
  for (const operation of OPERATIONS) {
    await t.test(operation.name, async () => {
      seed(RECORDS);
      host = new FakeBackupHost();
      useBackupStore(desktopBackupStore(host));
      const before = exportText(AppState);
      operation.start();
      await settle();
      assert.deepEqual(host.written(), [{ reason: operation.reason, content: before }]);
      assert.ok(operation.changed(), 'the operation ran');
      assert.deepEqual(dialogs.filter(([kind]) => kind === 'confirm').map(([, text]) => text), operation.questions);
      dialogs = [];
    });
  }
});

test('when the backup fails, the operation asks first and does nothing without a yes', async (t) => {
  const question = '备份失败：磁盘空间不足（No space left on device），仍要继续吗？';
  for (const operation of OPERATIONS) {
    await t.test(`${operation.name}: no`, async () => {
      seed(RECORDS);
      host.failWrite = '磁盘空间不足（No space left on device）';
      const before = storedTexts();
      answers = operation.questions.map(() => true).concat([false]);
      operation.start();
      await settle();
      const asked = dialogs.filter(([kind]) => kind === 'confirm').map(([, text]) => text);
      assert.deepEqual(asked, [...operation.questions, question]);
      assert.deepEqual(storedTexts(), before);
      assert.equal(operation.changed(), false);
      dialogs = [];
    });
    await t.test(`${operation.name}: yes`, async () => {
      seed(RECORDS);
      host.failWrite = '备份文件夹不可写（Read-only file system）';
      operation.start();
      await settle();
      assert.ok(dialogs.some(([, text]) => text === '备份失败：备份文件夹不可写（Read-only file system），仍要继续吗？'));
      assert.ok(operation.changed());
      dialogs = [];
    });
  }
});

test('"恢复" puts a backup back through the import, after a confirmation and a backup', async (t) => {
  // (beforeEach runs before each subtest too: each starts on a fresh page with these backups.)
  const showBackups = async () => {
    host.backups.push({
    entry: { id: 'old', name: 'old.json', time: new Date(2026, 7, 4, 8, 15).getTime(), reason: 'daily', size: 100, readable: true },
    content: exportText({ ...RECORDS, tasks: [{ id: 'kept', name: '旧任务' }], taskCheck: { '2026-08-04': { kept: true } } }),
  });
    host.backups.push({
    entry: { id: 'broken', name: 'broken.json', time: new Date(2026, 7, 4, 9, 0).getTime(), reason: 'daily', size: 5, readable: true },
    content: '{"_type": "qingribu_settings_export", "tasks": [',
    });
    // Once restored "successfully", storing the profile as null.
    host.backups.push({
    entry: { id: 'odd', name: 'odd.json', time: new Date(2026, 7, 4, 10, 0).getTime(), reason: 'daily', size: 99, readable: true },
    content: '{"_type":"qingribu_settings_export","_v":1,"tasks":{"a":1},"schedule":"oops","reading":[{"date":5}],"profile":"x"}',
    });
    wireBackups();
    await settle();
  };
  const restore = async (id) => {
    await showBackups();
    document.querySelector(`#backupList [data-backup-id="${id}"]`).click();
  };

  await t.test('declined: nothing read, nothing changed', async () => {
    answers = [false];
    const before = storedTexts();
    await restore('old');
    await settle();
    assert.deepEqual(dialogs, [['confirm', '用 2026-08-04 08:15 的备份（每日备份）替换现在的设置与记录吗？\n替换之前会先把现在的数据再备份一次。']]);
    assert.deepEqual(host.calls.filter(([cmd]) => cmd !== 'plugin:backups|list'), []);
    assert.deepEqual(storedTexts(), before);
    dialogs = [];
  });

  const refused = [
    ['a damaged backup', 'broken', /^恢复备份失败：文件内容不是完整的设置数据/],
    ['a backup with members of the wrong kind', 'odd', /^恢复备份失败：文件里的「作息表」（schedule）不是列表；「每日任务」（tasks）不是列表；「档案」（profile）不是档案记录；「阅读记录」（reading）里没有一条可用的记录$/],
  ];
  for (const [what, id, message] of refused) {
    await t.test(`${what} changes nothing and says why`, async () => {
      const before = storedTexts();
      await restore(id);
      await settle();
      assert.match(dialogs.at(-1)[1], message);
      assert.deepEqual(host.written(), []);
      assert.deepEqual(storedTexts(), before);
      dialogs = [];
    });
  }

  await t.test('confirmed: the records now taken are backed up, then the backup replaces them', async () => {
    const now = exportText(AppState);
    await restore('old');
    await settle();
    assert.deepEqual(host.written(), [{ reason: 'before-restore-backup', content: now }]);
    assert.deepEqual(AppState.tasks, [{ id: 'kept', name: '旧任务' }]);
    assert.deepEqual(JSON.parse(localStorage.getItem(STORAGE_KEYS.taskCheck)), { '2026-08-04': { kept: true } });
    assert.equal(dialogs.at(-1)[1], '已从备份恢复，设置与记录已更新 ✅');
    // The list now shows the backup just taken as well.
    assert.equal(listRows()[0], '2026-08-05 12:00|恢复备份前|' + sizeText(now.length) + '|[恢复]');
  });
});

test('the daily backup: once a day, before the first change, one toast on failure', async (t) => {
  const toasts = () => [...document.body.children].filter((el) => el.tagName === 'DIV' && el.style.position === 'fixed').map((el) => el.textContent);

  await t.test('none yet today: one at start, none at later clicks', async () => {
    host.backups.push({ entry: { id: 'y', name: 'y.json', time: NOON - 86400000, reason: 'daily', size: 1, readable: true }, content: '{}' });
    startDailyBackups();
    await settle();
    document.getElementById('restoreDefaults').dispatchEvent(new window.Event('change', { bubbles: true }));
    await settle();
    assert.deepEqual(host.written(), [{ reason: 'daily', content: exportText(RECORDS) }]);
  });

  await t.test("a later start the same day finds today's backup and takes none", async () => {
    host.backups.push({ entry: { id: 't', name: 't.json', time: NOON - 3600000, reason: 'daily', size: 1, readable: true }, content: '{}' });
    startDailyBackups();
    await settle();
    assert.deepEqual(host.written(), []);
  });

  await t.test('a new day while open: the first click is backed up before it changes anything', async () => {
    startDailyBackups();
    await settle();
    setClock(() => NOON + 86400000);
    const before = exportText(AppState);
    answers = [true];
    document.getElementById('clearReadLog').click();
    await settle();
    // Both hold the records as they were before the click (the daily one waits on the list).
    assert.deepEqual(host.written().map((w) => [w.reason, w.content]).sort(), [
      ['before-clear-reading', before],
      ['daily', before],
      ['daily', exportText(RECORDS)],
    ]);
    assert.deepEqual(AppState.reading, []);
  });

  await t.test('a failure shows one toast and is not retried before the next start', async () => {
    host.failWrite = '磁盘空间不足（No space left on device）';
    startDailyBackups();
    await settle();
    setClock(() => NOON + 86400000);
    document.body.click();
    await settle();
    assert.equal(host.written().length, 1);
    assert.deepEqual(toasts(), ['今天的自动备份没有成功：磁盘空间不足（No space left on device）。下次启动时再试。']);
  });
});

test('a shell that keeps no backups: no list, and operations run at once as before', () => {
  useBackupStore(null);
  wireBackups();
  assert.equal(document.getElementById('backupBox').hidden, true);
  document.getElementById('restoreDefaults').click();
  assert.deepEqual(AppState.tasks, freshPreset('tasks'));
  assert.equal(host.calls.length, 0);
});

// jsdom, like a browser that offers the page no IndexedDB: the web edition's own store, failing
// through the paths every failed backup takes.
test('the web edition without IndexedDB: no folder button, the list says why, operations ask, one daily toast', async () => {
  useBackupStore(chooseEdition().backupStore); // no bridge here: the web edition's
  const why = '这个浏览器不能保存备份（没有 IndexedDB）';
  wireBackups();
  startDailyBackups();
  await settle();
  assert.equal(document.getElementById('backupBox').hidden, false);
  assert.equal(document.getElementById('openBackupFolder').hidden, true);
  assert.deepEqual(listRows(), [`备份列表读不出来：${why}`]);
  const toasts = [...document.body.children].filter((el) => el.tagName === 'DIV' && el.style.position === 'fixed');
  assert.deepEqual(toasts.map((el) => el.textContent), [`今天的自动备份没有成功：${why}。下次启动时再试。`]);

  const before = storedTexts();
  answers = [true, false];
  document.getElementById('restoreDefaults').click();
  await settle();
  assert.deepEqual(dialogs.map(([, text]) => text), [RESTORE_QUESTION, `备份失败：${why}，仍要继续吗？`]);
  assert.deepEqual(storedTexts(), before);
});

test("the guide's choice to keep the plan replaces nothing and takes no backup", async () => {
  openGuide({ profile: AppState.profile, keepOffered: true });
  showGuideStep(3);
  document.querySelector('.demo-card[data-demo="keep"]').click();
  document.querySelector('[data-guide-finish-demo]').click();
  await settle();
  assert.deepEqual(host.written(), []);
  assert.deepEqual(AppState.schedule, RECORDS.schedule);
});
