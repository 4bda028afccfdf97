// The data card: the export file's exact text and name, import outcomes (all or nothing), and
// restore defaults, against the real document, views and jsdom's local storage with its quota.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { freshPreset } from '../../page/foundation/presets.js';
import { AppState } from '../../page/records/app-state.js';
import { DRAFT_MEMBERS, MEMBERS, STORAGE_KEYS } from '../../page/records/keys.js';
import { discardDraft, getDraft, snapshotDraft } from '../../page/records/draft.js';
import { registerViews } from '../../page/register-views.js';
import { exportFileName, exportText } from '../../page/settings-file/export-file.js';
import { exportSettings } from '../../page/data/export-settings.js';
import { wireDataCard } from '../../page/data/data-card-wiring.js';
import { RESTORE_QUESTION } from '../../page/data/restore-defaults.js';

const FIXTURE = {
  schedule: [{ time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息' }],
  tasks: [{ id: 'hw', name: '作业 "A" <1>', target: '≥5页', emoji: '📝' }],
  alarms: [{ time: '07:30', content: '起床', enabled: false, repeat: 'once' }],
  taskCheck: { '2026-08-03': { hw: true } },
  reading: [{ bookId: 'book1', date: '2026-08-03', amount: 12 }],
  milestoneDone: {},
  shortTermMilestones: [],
  readingPlans: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' }],
  profile: { name: '小明', stage: '三年级' },
};

// Two-space indentation, empty list and map on one line, Chinese and emoji as they are, no final
// line break.
const FIXTURE_TEXT = `{
  "_type": "qingribu_settings_export",
  "_v": 1,
  "schedule": [
    {
      "time": "07:30-08:00",
      "content": "起床",
      "emoji": "🌅",
      "type": "休息"
    }
  ],
  "tasks": [
    {
      "id": "hw",
      "name": "作业 \\"A\\" <1>",
      "target": "≥5页",
      "emoji": "📝"
    }
  ],
  "alarms": [
    {
      "time": "07:30",
      "content": "起床",
      "enabled": false,
      "repeat": "once"
    }
  ],
  "shortTermMilestones": [],
  "readingPlans": [
    {
      "id": "book1",
      "name": "父与子",
      "mode": "pages",
      "daily": 15,
      "total": 200,
      "startDate": "2026-08-01"
    }
  ],
  "profile": {
    "name": "小明",
    "stage": "三年级"
  },
  "taskCheck": {
    "2026-08-03": {
      "hw": true
    }
  },
  "reading": [
    {
      "bookId": "book1",
      "date": "2026-08-03",
      "amount": 12
    }
  ],
  "milestoneDone": {}
}`;

const THEME_TEXT = '"cool"';
let dialogs;

registerViews();
after(() => setClock(null));
beforeEach(() => {
  installDom();
  wireDataCard();
  discardDraft();
  setClock(() => new Date(2026, 7, 5, 9, 0).getTime());
  seed(FIXTURE);
  dialogs = [];
  window.alert = (text) => dialogs.push(['alert', text]);
  window.confirm = (text) => {
    dialogs.push(['confirm', text]);
    return true;
  };
});

// The records and storage of a page that holds `records`, the theme stored apart.
function seed(records) {
  localStorage.clear();
  for (const member of MEMBERS) {
    AppState[member] = structuredClone(records[member]);
    localStorage.setItem(STORAGE_KEYS[member], JSON.stringify(records[member]));
  }
  localStorage.setItem('undefined', THEME_TEXT);
}

function storedTexts() {
  return Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key)]));
}

function assertDraftFollowsRecords() {
  const draft = getDraft();
  for (const member of DRAFT_MEMBERS) {
    const expected = member === 'profile' && AppState.profile === null ? {} : AppState[member];
    assert.deepEqual(draft[member], expected, `draft ${member}`);
    assert.notEqual(draft[member], AppState[member], `draft ${member} is a copy`);
  }
}

// Chooses `file` (or any value standing in for an unreadable one) in the import input the way the
// file chooser does, and resolves once the import has shown its alert.
async function choose(file, { waitMs = 1000 } = {}) {
  const input = document.getElementById('importFile');
  const writes = [];
  Object.defineProperty(input, 'files', { value: file === null ? [] : [file], configurable: true });
  Object.defineProperty(input, 'value', { get: () => '', set: (v) => writes.push(v), configurable: true });
  const shown = dialogs.length;
  const of = (kind) => dialogs.slice(shown).filter(([was]) => was === kind).map(([, text]) => text);
  input.dispatchEvent(new Event('change', { bubbles: true }));
  for (let waited = 0; waited < waitMs && of('alert').length === 0; waited += 5) await new Promise((r) => setTimeout(r, 5));
  return { alerts: of('alert'), questions: of('confirm'), writes };
}

const jsonFile = (text) => new window.File([text], 'settings.json', { type: 'application/json' });

test('the export file: exact text of the records and its name', () => {
  assert.equal(exportText(FIXTURE), FIXTURE_TEXT);
  const names = [
    [null, '晴日簿设置_我_20260805.json'],
    [{}, '晴日簿设置_我_20260805.json'],
    [{ name: '' }, '晴日簿设置_我_20260805.json'],
    [{ name: '小明' }, '晴日簿设置_小明_20260805.json'],
  ];
  for (const [profile, name] of names) assert.equal(exportFileName(profile, new Date(2026, 7, 5, 23, 59)), name);
});

test('exporting takes the records, not unsaved draft edits, and says where the file went', () => {
  snapshotDraft().profile.name = '未保存';
  // jsdom cannot follow the download link; the browser tests check the file itself.
  document.addEventListener('click', (event) => event.preventDefault(), { once: true });
  const made = [];
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    made.push(blob);
    return 'blob:test';
  };
  try {
    assert.equal(exportSettings(), '晴日簿设置_小明_20260805.json');
  } finally {
    URL.createObjectURL = createObjectURL;
  }
  assert.equal(made[0].type, 'application/json');
  assert.match(document.body.textContent, /已导出 晴日簿设置_小明_20260805\.json，已保存到浏览器下载目录/);
});

test('import outcomes', async (t) => {
  const CURRENT = FIXTURE;
  const kept = (member) => CURRENT[member]; // what a member holds when the file does not replace it
  const cases = [
    {
      name: 'the exported file brings every member back',
      text: exportText({ ...FIXTURE, schedule: [], profile: null, milestoneDone: { '2026-08-15||x': true } }),
      expect: { ...FIXTURE, schedule: [], profile: null, milestoneDone: { '2026-08-15||x': true } },
    },
    {
      name: 'a null profile removes it; reminders without enabled and repeat are on and daily',
      text: JSON.stringify({ profile: null, alarms: [{ time: '08:00', content: '读书' }], taskCheck: {}, milestoneDone: {} }),
      expect: {
        ...CURRENT,
        profile: null,
        alarms: [{ time: '08:00', content: '读书', enabled: true, repeat: 'daily' }],
        taskCheck: {},
        reading: [],
        milestoneDone: {},
      },
    },
    {
      name: 'list elements that are not records are dropped; log entries stay as they stand',
      text: JSON.stringify({
        schedule: [null, 7, 'x', [1], { time: '09:00', content: '读' }],
        tasks: [[], { id: 't1', name: '跳绳' }],
        alarms: [null, 'x', { time: '07:00' }],
        shortTermMilestones: [3, { date: '2026-08-20', name: '完成' }],
        readingPlans: ['p', { id: 'book7', name: '草房子' }],
        reading: [null, { date: '2026-08-01', amount: 3 }, { bookId: 'book1', date: '2026-08-02', amount: 4 }],
        taskCheck: { '2026-08-04': { t1: true } },
        milestoneDone: { '2026-08-20||完成': true },
      }),
      expect: {
        ...CURRENT,
        schedule: [{ time: '09:00', content: '读' }],
        tasks: [{ id: 't1', name: '跳绳' }],
        alarms: [{ time: '07:00', content: '', enabled: true, repeat: 'daily' }],
        shortTermMilestones: [{ date: '2026-08-20', name: '完成' }],
        readingPlans: [{ id: 'book7', name: '草房子' }],
        reading: [{ date: '2026-08-01', amount: 3 }, { bookId: 'book1', date: '2026-08-02', amount: 4 }],
        taskCheck: { '2026-08-04': { t1: true } },
        milestoneDone: { '2026-08-20||完成': true },
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      snapshotDraft().schedule.push({ time: '10:00', content: '未保存的编辑' });
      const { alerts, writes } = await choose(jsonFile(c.text));
      assert.deepEqual(alerts, ['导入成功，设置与记录已更新 ✅']);
      for (const member of MEMBERS) {
        const expected = Object.hasOwn(c.expect, member) ? c.expect[member] : kept(member);
        assert.deepEqual(AppState[member], expected, member);
        assert.deepEqual(JSON.parse(localStorage.getItem(STORAGE_KEYS[member])), expected, `stored ${member}`);
      }
      assert.equal(localStorage.getItem('undefined'), THEME_TEXT, 'theme untouched');
      assertDraftFollowsRecords();
      assert.deepEqual(writes, [''], 'input cleared for the next choice');
      // The views were redrawn from what was imported.
      const shown = AppState.schedule.length;
      assert.equal(document.querySelectorAll('#todaySchedule .slot').length, shown);
      if (AppState.profile === null) assert.equal(document.getElementById('subTitle').textContent, '');
    });
  }

  const parserMessage = (() => {
    try {
      JSON.parse('{"schedule": [');
    } catch (error) {
      return `文件内容不是完整的设置数据（${error.message}）`;
    }
  })();
  const failures = [
    { name: 'text that is not JSON', file: jsonFile('{"schedule": ['), alert: '导入失败：' + parserMessage },
    ...['42', 'null', '"text"', 'true'].map((text) => ({ name: `JSON ${text}`, file: jsonFile(text), alert: '导入失败：文件格式不正确' })),
    // A file with nothing usable, or members of the wrong kind, once replaced the records and
    // erased the profile, and said it succeeded.
    ...['{}', '[1, 2]', '{"_type":"qingribu_settings_export","_v":1}'].map((text) => ({
      name: `nothing usable: ${text}`, file: jsonFile(text), alert: '导入失败：文件里没有可导入的设置或记录',
    })),
    {
      name: 'members of the wrong kind, each named',
      file: jsonFile(JSON.stringify({
        _type: 'qingribu_settings_export', _v: 1, tasks: { a: 1 }, schedule: 'oops', reading: [{ date: 5 }], profile: 'x', alarms: [],
      })),
      alert: '导入失败：文件里的「作息表」（schedule）不是列表；「每日任务」（tasks）不是列表；「档案」（profile）不是档案记录；「阅读记录」（reading）里没有一条可用的记录',
    },
    { name: 'a file that cannot be read', file: { name: 'gone.json' }, alert: /^导入失败：.+/ },
  ];
  for (const c of failures) {
    await t.test(c.name, async () => {
      const before = storedTexts();
      const { alerts, writes } = await choose(c.file);
      assert.equal(alerts.length, 1);
      if (typeof c.alert === 'string') assert.equal(alerts[0], c.alert);
      else assert.match(alerts[0], c.alert);
      assert.deepEqual(storedTexts(), before);
      assert.deepEqual(AppState.schedule, FIXTURE.schedule);
      assert.deepEqual(writes, [''], 'input cleared');
    });
  }

  await t.test('a write that fails puts back every key already written and changes nothing', async () => {
    // Storage nearly full: the small schedule fits, the large reading log does not.
    localStorage.setItem('filler', 'x'.repeat(5_000_000 - JSON.stringify(storedTexts()).length - 2000));
    const draft = snapshotDraft();
    const before = storedTexts();
    const big = Array.from({ length: 200 }, (_, i) => ({ bookId: 'book1', date: '2026-08-01', amount: i + 1 }));
    const { alerts, writes } = await choose(jsonFile(JSON.stringify({ schedule: [], profile: null, reading: big })));
    assert.equal(alerts.length, 1);
    assert.match(alerts[0], /^导入失败：\S/);
    assert.deepEqual(storedTexts(), before, 'storage as it was');
    for (const member of MEMBERS) assert.deepEqual(AppState[member], FIXTURE[member], member);
    assert.equal(getDraft(), draft, 'the draft and its edits stay');
    assert.deepEqual(writes, ['']);
  });

  await t.test('a cancelled choice does nothing', async () => {
    const before = storedTexts();
    const { alerts } = await choose(null, { waitMs: 100 });
    assert.deepEqual(alerts, []);
    assert.deepEqual(storedTexts(), before);
  });
});

test('restore defaults', async (t) => {
  const presetsOf = () => ({
    schedule: freshPreset('schedule'),
    tasks: freshPreset('tasks'),
    alarms: freshPreset('alarms'),
    shortTermMilestones: freshPreset('shortTermMilestones'),
    readingPlans: freshPreset('readingPlans'),
    profile: null,
    milestoneDone: {},
    taskCheck: {},
    reading: FIXTURE.reading,
  });

  await t.test('confirmed: the plan is back to the presets, the log and the theme kept', () => {
    snapshotDraft().tasks.length = 0;
    const readingText = localStorage.getItem(STORAGE_KEYS.reading);
    document.getElementById('restoreDefaults').click();
    assert.deepEqual(dialogs, [
      ['confirm', RESTORE_QUESTION],
      ['alert', '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）'],
    ]);
    assert.equal(RESTORE_QUESTION.split('\n').length, 2);
    for (const [member, expected] of Object.entries(presetsOf())) {
      assert.deepEqual(AppState[member], expected, member);
      assert.deepEqual(JSON.parse(localStorage.getItem(STORAGE_KEYS[member])), expected, `stored ${member}`);
    }
    assert.equal(localStorage.getItem(STORAGE_KEYS.profile), 'null');
    assert.equal(localStorage.getItem(STORAGE_KEYS.reading), readingText);
    assert.equal(localStorage.getItem('undefined'), THEME_TEXT);
    assertDraftFollowsRecords();
    // Later edits of the records never reach the presets.
    AppState.schedule[0].content = 'changed';
    assert.notEqual(freshPreset('schedule')[0].content, 'changed');
  });

  await t.test('declined: nothing changes', () => {
    window.confirm = (text) => {
      dialogs.push(['confirm', text]);
      return false;
    };
    const before = storedTexts();
    document.getElementById('restoreDefaults').click();
    assert.deepEqual(dialogs.map(([kind]) => kind), ['confirm']);
    assert.deepEqual(storedTexts(), before);
    assert.deepEqual(AppState.profile, FIXTURE.profile);
  });

  await t.test('a write that fails puts everything back', () => {
    const before = storedTexts();
    // Room for the small preset members but not the schedule's twelve rows once the rest is in.
    const room = 1200;
    localStorage.setItem('filler', 'x'.repeat(5_000_000 - JSON.stringify(before).length - room));
    const withFiller = storedTexts();
    document.getElementById('restoreDefaults').click();
    assert.equal(dialogs.length, 2);
    assert.match(dialogs[1][1], /^恢复默认失败：\S/);
    assert.deepEqual(storedTexts(), withFiller);
    for (const member of MEMBERS) assert.deepEqual(AppState[member], FIXTURE[member], member);
  });
});
