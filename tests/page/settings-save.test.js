// Save profile, Save settings and Revert on the real document: what reaches the records and
// storage, in which order, what the header shows meanwhile, and changes made outside the page
// (the Today bell, a finished reading plan) meeting unsaved edits in the draft.
import { test, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { $, $$, commit, keysWrittenBy, openSettings, stored } from './helpers/settings-page.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { getDraft } from '../../page/records/draft.js';
import { update } from '../../page/records/write.js';
import { STORAGE_KEYS } from '../../page/records/keys.js';
import { switchTab } from '../../page/shell/views.js';
import { wireTodayView } from '../../page/daily/today-wiring.js';
import { importChosenFile } from '../../page/data/import-settings.js';
import { restoreDefaults } from '../../page/data/restore-defaults.js';
import { REVERT_BEFORE_IMPORT_QUESTION } from '../../page/settings/settings-save.js';

setClock(() => new Date(2026, 7, 3, 9, 0).getTime()); // a Monday
after(() => setClock(null));

const RECORDS = {
  schedule: [
    { time: '08:00-09:00', content: '晨读', emoji: '📖', type: '学习' },
    { time: '09:00-10:00', content: '跳绳', emoji: '🤸', type: '运动' },
  ],
  tasks: [{ id: 'hw', name: '作业', target: '5页', emoji: '📝' }],
  alarms: [{ time: '08:00', content: '晨读', enabled: true, repeat: 'daily' }],
  shortTermMilestones: [{ date: '2026-08-15', name: '一半' }],
  readingPlans: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' }],
  profile: { name: '小明', stage: '三年级' },
};

let logs;
beforeEach((t) => {
  logs = [];
  t.mock.method(console, 'log', (...args) => logs.push(args.join(' ')));
});

const subtitle = () => $('#subTitle').textContent;
const badges = () => $('#catBadges').textContent;

test('Save settings stores the draft in its order, logs the counts, redraws, and restores its label', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  openSettings(RECORDS);
  commit($('#setTasks [data-tfield="name"]'), '暑假作业');
  $('#setSchedule .s-content').value = '晨读古诗'; // typed only: collected by the save
  $('#addMilestoneRow').click();
  const written = keysWrittenBy(() => $('#saveSettings').click());
  assert.deepEqual(written, ['schedule', 'tasks', 'alarms', 'readingPlans', 'shortTermMilestones', 'profile'].map((m) => STORAGE_KEYS[m]));
  assert.equal(stored('tasks')[0].name, '暑假作业');
  assert.equal(stored('schedule')[0].content, '晨读古诗');
  assert.equal(stored('shortTermMilestones').length, 2);
  assert.deepEqual(logs, ['保存设置成功 2 1 1']);
  switchTab('today');
  assert.match($('#todaySchedule').textContent, /晨读古诗/, 'the Today view follows');
  switchTab('settings');
  // The draft stays, equal to the records but not shared with them.
  assert.deepEqual(getDraft().schedule, AppState.schedule);
  assert.notEqual(getDraft().schedule[0], AppState.schedule[0]);

  assert.equal($('#saveSettings').textContent, '✅ 已保存');
  t.mock.timers.tick(1000);
  $('#saveSettings').click(); // a second click does not move the first restore
  t.mock.timers.tick(500);
  assert.equal($('#saveSettings').textContent, '💾 保存设置');
});

// Typed profile fields were lost on a tab switch, on adding a row and on Save settings, which
// still flashed "✅ 已保存".
test('typed profile fields live in the draft: they survive a rebuild and a tab switch, and Save settings stores them', async (t) => {
  const interleavings = [
    ['Save settings', () => {}],
    ['a tab switch first', () => { switchTab('today'); switchTab('settings'); }],
    ['a row added first', () => $('#addScheduleRow').click()],
  ];
  for (const [name, between] of interleavings) {
    await t.test(name, () => {
      openSettings({ ...RECORDS, profile: RECORDS.profile });
      commit($('[data-pf="name"]'), '小红');
      commit($('[data-pf="stage"]'), '四年级');
      between();
      assert.equal($('[data-pf="name"]').value, '小红');
      assert.equal($('#subTitle').textContent.includes('小红'), true);
      $('#saveSettings').click();
      assert.equal($('#saveSettings').textContent, '✅ 已保存');
      assert.equal(stored('profile').name, '小红');
      assert.equal(stored('profile').stage, '四年级');
    });
  }
});

test('Save profile stores the typed fields at once, and they outlive a revert of the lists', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  openSettings(RECORDS);
  commit($('#setTasks [data-tfield="name"]'), '未保存');
  $('[data-pf="name"]').value = '小红';
  $('[data-pf="gender"]').value = '女';
  const written = keysWrittenBy(() => $('#saveProfile').click());
  assert.deepEqual(written, [STORAGE_KEYS.profile]);
  assert.deepEqual(stored('profile'), { name: '小红', stage: '三年级', gender: '女', birthday: '', startDate: '' });
  assert.match(subtitle(), /小红 · 女/);
  assert.equal(stored('tasks'), undefined, 'nothing else of the draft is stored');
  assert.equal($('#saveProfile').textContent, '✅ 已保存');
  t.mock.timers.tick(1500);
  assert.equal($('#saveProfile').textContent, '💾 保存档案');

  window.confirm = () => true;
  $('#resetSettings').click();
  assert.equal($('[data-pf="name"]').value, '小红');
  assert.equal($('#setTasks [data-tfield="name"]').value, '作业');
});

test('Revert asks first; confirmed, it retakes the draft, redraws, and the header shows the records again', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const questions = [];
  openSettings(RECORDS);
  $('#setSchedule .sched-row:nth-child(2) .cat-pick-btn[data-cat="学习"]').click();
  assert.match(badges(), /学习100%/, 'the header shows the draft');
  window.confirm = (question) => {
    questions.push(question);
    return false;
  };
  $('#resetSettings').click();
  assert.equal(getDraft().schedule[1].type, '学习');
  assert.equal($('#resetSettings').textContent, '↩️ 撤销本次修改');

  window.confirm = (question) => {
    questions.push(question);
    return true;
  };
  $('#resetSettings').click();
  assert.deepEqual(questions, Array(2).fill('确定撤销本次未保存的修改吗？修改会恢复到上次保存的状态（打卡/阅读记录不受影响）。'));
  assert.equal(getDraft().schedule[1].type, '运动');
  assert.equal($('#setSchedule .sched-row:nth-child(2) .cat-pick-btn.on').dataset.cat, '运动');
  assert.match(badges(), /学习50%/);
  assert.equal($('#resetSettings').textContent, '✅ 已撤销');
  t.mock.timers.tick(1500);
  assert.equal($('#resetSettings').textContent, '↩️ 撤销本次修改');
  assert.deepEqual(logs, ['撤销本次修改']);
});

test('the header reads the draft: unsaved schedule and saved profile while the draft exists', () => {
  openSettings(RECORDS);
  assert.match(subtitle(), /小明/);
  $('#setSchedule .sched-row:nth-child(1) .del').click();
  assert.match(badges(), /运动100%/);
  switchTab('today');
  assert.match(badges(), /运动100%/, 'leaving the tab keeps the draft and what the header shows');
  assert.equal(AppState.schedule.length, 2);
});

test('the Today bell with unsaved edits: the reminder appears in the editor and the edits remain', () => {
  openSettings(RECORDS);
  wireTodayView();
  commit($('#setAlarms .alarm-content'), '晨读（未保存）');
  switchTab('today');
  $('#todaySchedule .add-alarm-btn[data-idx="1"]').click();
  switchTab('settings');
  assert.deepEqual($$('#setAlarms .alarm-content').map((f) => f.value), ['晨读（未保存）', '跳绳']);
  $('#saveSettings').click();
  assert.deepEqual(stored('alarms').map((a) => [a.time, a.content]), [['08:00', '晨读（未保存）'], ['09:00', '跳绳']]);
});

test('a plan finished outside the page while the draft holds edits is not undone by Save settings', () => {
  openSettings(RECORDS);
  commit($('#setReadingPlans [data-rfield="name"]'), '父与子（全集）');
  switchTab('read');
  update('readingPlans', (plans) => {
    const plan = plans.find((p) => p.id === 'book1');
    if (plan) Object.assign(plan, { total: -200, finishDate: '2026-08-03' });
  });
  switchTab('settings');
  $('#saveSettings').click();
  assert.deepEqual(stored('readingPlans'), [
    { id: 'book1', name: '父与子（全集）', mode: 'pages', daily: 15, total: -200, startDate: '2026-08-01', finishDate: '2026-08-03' },
  ]);
});

// A save redraws the editors from the draft: rows that already show it are kept (a save of years
// of reminders then parses nothing), and a row whose typed text the save read differently shows
// what was stored, not what was typed.
test('Save settings keeps the rows that show the saved draft and redraws the one that does not', () => {
  openSettings(RECORDS);
  const rows = () => $$('#tab-settings .set-row, #tab-settings .alarm-row, #tab-settings .rp-row');
  const before = rows();
  assert.ok(before.length >= 6, 'every editor has rows');
  $('#setReadingPlans [data-rfield="daily"]').value = '15页'; // typed only; read as 15, as stored
  $('#saveSettings').click();
  assert.equal(stored('readingPlans')[0].daily, 15);
  assert.equal($('#setReadingPlans [data-rfield="daily"]').value, '15', 'the field shows what was stored');
  const after = rows();
  const plan = $('#setReadingPlans .rp-row');
  assert.deepEqual(
    after.map((row) => (row === plan ? 'drawn again' : before.includes(row) ? 'kept' : 'new')),
    after.map((row) => (row === plan ? 'drawn again' : 'kept')),
  );
  assert.ok(!before.includes(plan), 'the plan row was drawn again');
});

// An import once replaced a typed name and an added task row without a word.
test('an import with unsaved settings edits asks first, in the revert question’s words; a no changes nothing', async (t) => {
  const file = new window.File([JSON.stringify({ tasks: [{ id: 'swim', name: '游泳', target: '', emoji: '🏊' }], profile: { name: '文件里的名字' } })], 'a.json');
  const choose = async () => {
    const input = { files: [file], value: 'a.json' };
    await importChosenFile(input);
    return input.value;
  };
  const cases = [
    { name: 'no edits: no question', edit: () => {}, answer: null, imported: true },
    { name: 'a typed name and an added task row, answered no', edit: () => { $('[data-pf="name"]').value = '小红'; $('#addTaskRow').click(); }, answer: false, imported: false },
    { name: 'the same edits, answered yes', edit: () => { $('[data-pf="name"]').value = '小红'; $('#addTaskRow').click(); }, answer: true, imported: true },
  ];
  for (const { name, edit, answer, imported } of cases) {
    await t.test(name, async () => {
      openSettings(RECORDS);
      const questions = [];
      const alerts = [];
      window.confirm = (question) => {
        questions.push(question);
        return answer;
      };
      window.alert = (text) => alerts.push(text);
      edit();
      const before = JSON.stringify(localStorage);
      assert.equal(await choose(), '', 'the input is cleared either way');
      assert.deepEqual(questions, answer === null ? [] : [REVERT_BEFORE_IMPORT_QUESTION]);
      assert.match(REVERT_BEFORE_IMPORT_QUESTION, /确定撤销本次未保存的修改吗？/);
      if (imported) {
        assert.deepEqual(alerts, ['导入成功，设置与记录已更新 ✅']);
        assert.equal(stored('profile').name, '文件里的名字');
        assert.deepEqual($$('#setTasks [data-tfield="name"]').map((f) => f.value), ['游泳']);
      } else {
        assert.deepEqual(alerts, []);
        assert.equal(JSON.stringify(localStorage), before, 'nothing stored');
        assert.equal($('[data-pf="name"]').value, '小红', 'the typed name stays');
        assert.equal($$('#setTasks .set-row').length, 2, 'the added row stays');
      }
    });
  }
});

// After "恢复默认" the form kept the old name, and "保存设置" stored it again.
test('after restore defaults the profile fields are empty, and Save settings stores no old name', async () => {
  openSettings({ ...RECORDS, profile: { name: '小明', gender: '男', birthday: '2016-05-01', stage: '三年级', startDate: '2026-07-01' } });
  window.confirm = () => true;
  window.alert = () => {};
  await restoreDefaults();
  assert.deepEqual($$('[data-pf]').map((f) => f.value), ['', '', '', '', '']);
  $('#saveSettings').click();
  assert.deepEqual(stored('profile'), { name: '', gender: '', birthday: '', stage: '', startDate: '' });
});
