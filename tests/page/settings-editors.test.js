// The settings editors on the real document: rows drawn from the draft, typed values reaching the
// entry a row is bound to (reminders are shown in time order, not stored order), and the add,
// delete and category actions.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { $, $$, commit, openSettings } from './helpers/settings-page.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { getDraft } from '../../page/records/draft.js';
import { redrawAll, switchTab } from '../../page/shell/views.js';
import { collectSettingsRows } from '../../page/settings/collect-rows.js';
import { resetAlarmTickerForTests, tickAlarms } from '../../page/reminders/alarm-ticker.js';

const NOW = new Date(2026, 7, 5, 9, 30).getTime();
setClock(() => NOW);
after(() => setClock(null));

// Stored out of time order: displayed 06:30 (index 2), 07:00 (0), 07:00 (3), 21:00 (1).
const ALARMS = [
  { time: '07:00', content: '起床', enabled: true, repeat: 'daily' },
  { time: '21:00', content: '睡觉', enabled: false, repeat: 'once' },
  { time: '06:30', content: '晨跑', enabled: true, repeat: 'weekend' },
  { time: '07:00', content: '喝水', enabled: true, repeat: 'monthly' },
];
const SCHEDULE = [
  { time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息' },
  { time: '08:00-09:00', content: '上课', emoji: '', type: '学习', day: '工作日' },
  { time: '21:00', content: '睡觉', type: '其他', day: '周末' },
];
const PLANS = [
  { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' },
  { id: 'book2', name: '西游记', mode: 'audio', daily: 0, total: -40, startDate: '', finishDate: '2026-08-03' },
];
const TASKS = [{ id: 'hw', name: '作业', target: '5页', emoji: '📝' }, { id: 'read', name: '阅读', target: '30分钟', emoji: '📖' }];
const MILESTONES = [{ date: '2026-08-15', name: '一半' }, { name: '无日期' }];

function openSample() {
  openSettings({ schedule: SCHEDULE, alarms: ALARMS, readingPlans: PLANS, tasks: TASKS, shortTermMilestones: MILESTONES });
}

const alarmRows = () => $$('#setAlarms .alarm-row');

test('rows are drawn from the draft as their tables say', () => {
  openSample();
  const sched = $$('#setSchedule .sched-row').map((row) => ({
    idx: row.dataset.idx,
    icon: row.querySelector('.icon-pick').textContent,
    day: [row.querySelector('.day-pick-btn').textContent, row.querySelector('.day-pick-btn').title],
    time: row.querySelector('.s-time').value,
    on: row.querySelector('.cat-pick-btn.on')?.dataset.cat ?? null,
  }));
  assert.deepEqual(sched, [
    { idx: '0', icon: '🌅', day: ['📅', '每天'], time: '07:30-08:00', on: '休息' },
    { idx: '1', icon: '📌', day: ['💼', '工作日'], time: '08:00-09:00', on: '学习' },
    { idx: '2', icon: '📌', day: ['📅', '周末'], time: '21:00', on: null },
  ]);
  const chosen = $('#setSchedule .sched-row .cat-pick-btn.on');
  assert.equal(chosen.getAttribute('style'), 'background:#6d28d9;border-color:#6d28d9;color:#fff;font-weight:600;');
  assert.deepEqual($$('#setSchedule .sched-row:first-child .cat-pick-btn').map((b) => b.textContent), ['学习', '运动', '娱乐', '休息']);
  assert.equal($('#setSchedule .sched-row:first-child .cat-pick-btn:not(.on)').getAttribute('style'), '');

  assert.deepEqual(alarmRows().map((row) => [row.dataset.idx, row.querySelector('.alarm-content').value]),
    [['2', '晨跑'], ['0', '起床'], ['3', '喝水'], ['1', '睡觉']]);
  assert.deepEqual(alarmRows().map((row) => {
    const repeat = row.querySelector('.alarm-repeat-btn');
    return [row.querySelector('[data-afield="enabled"]').checked, repeat.textContent, repeat.title];
  }), [[true, '🎉', '周末'], [true, '📅', '每天'], [true, '📅', '每天'], [false, '1️⃣', '单次']]);
  assert.equal($('#setAlarms .alarm-time').readOnly, true);

  const plans = $$('#setReadingPlans .rp-row').map((row) => [...row.querySelectorAll('[data-rfield]')].map((f) => f.value));
  assert.deepEqual(plans, [
    ['父与子', 'pages', '15', '200', '2026-08-01'],
    ['西游记', 'pages', '', '-40', ''],
  ]);
  assert.deepEqual($$('#setMilestones [data-mfield="date"]').map((f) => f.value), ['2026-08-15', '']);
  assert.deepEqual($$('#setTasks [data-tfield]').map((f) => f.value), ['作业', '5页', '阅读', '30分钟']);
  assert.match($('#scheduleProp').innerHTML, /cat-legend/);
});

// After restore defaults the fields once kept the old name, and "保存设置" stored it again.
test('profile fields show the draft profile, and are empty for the keys it lacks', () => {
  openSettings({ profile: { name: '小明', gender: '男' } });
  assert.equal($('[data-pf="name"]').value, '小明');
  assert.equal($('[data-pf="gender"]').value, '男');
  $('[data-pf="stage"]').value = '手写的';
  getDraft().profile = { name: '小红' };
  // A draft changed outside the editors shows at the next drawing of the settings tab.
  redrawAll();
  assert.deepEqual($$('[data-pf]').map((f) => [f.dataset.pf, f.value]), [
    ['name', '小红'], ['gender', ''], ['birthday', ''], ['stage', ''], ['startDate', ''],
  ]);
});

test('an edit reaches the reminder its row shows, by stored index, not display position', () => {
  openSample();
  commit(alarmRows()[1].querySelector('.alarm-content'), '起床啦');
  commit(alarmRows()[3].querySelector('[data-afield="enabled"]'), true);
  assert.deepEqual(getDraft().alarms.map((a) => [a.content, a.enabled]),
    [['起床啦', true], ['睡觉', true], ['晨跑', true], ['喝水', true]]);

  // Typed but not committed, then collected by a structural edit.
  alarmRows()[0].querySelector('.alarm-content').value = '晨跑两圈';
  alarmRows()[1].querySelector('.del').click();
  assert.deepEqual(getDraft().alarms.map((a) => a.content), ['睡觉', '晨跑两圈', '喝水']);
  assert.deepEqual(alarmRows().map((row) => row.querySelector('.alarm-content').value), ['晨跑两圈', '喝水', '睡觉']);
  assert.equal(AppState.alarms.length, 4, 'the records wait for Save settings');
});

test('a stale row binds nothing: collect, change and delete skip it', () => {
  openSample();
  const row = alarmRows()[0];
  for (const element of [row, ...row.querySelectorAll('[data-idx]')]) element.dataset.idx = '99';
  row.querySelector('.alarm-content').value = '不该出现';
  const staleTask = $('#setTasks [data-tfield="name"]');
  staleTask.dataset.idx = '7';
  collectSettingsRows();
  commit(staleTask, '也不该出现');
  commit(row.querySelector('[data-afield="enabled"]'), false);
  row.querySelector('.del').click();
  assert.deepEqual(getDraft().alarms, ALARMS);
  assert.deepEqual(getDraft().tasks, TASKS);
});

test('reading-plan amounts become the leading whole number, whether collected or committed', async (t) => {
  const cases = [['300页', 300], ['-200', -200], ['abc', 0], ['', 0], [' 12 章', 12]];
  for (const [typed, amount] of cases) {
    await t.test(JSON.stringify(typed), () => {
      openSample();
      const total = () => $('#setReadingPlans .rp-row [data-rfield="total"]');
      total().value = typed;
      $('#addTaskRow').click(); // collects
      assert.equal(getDraft().readingPlans[0].total, amount);
      assert.equal(total().value, amount ? String(amount) : '');
      commit($('#setReadingPlans .rp-row:nth-child(2) [data-rfield="daily"]'), typed);
      assert.equal(getDraft().readingPlans[1].daily, amount);
    });
  }
});

test('a committed reading-plan edit is shown again after leaving the tab and coming back', () => {
  openSample();
  commit($('#setReadingPlans [data-rfield="name"]'), '父与子（全集）');
  commit($('#setReadingPlans [data-rfield="mode"]'), 'chapters');
  switchTab('today');
  switchTab('settings');
  assert.equal($('#setReadingPlans [data-rfield="name"]').value, '父与子（全集）');
  assert.equal($('#setReadingPlans [data-rfield="mode"]').value, 'chapters');
  assert.equal(getDraft().readingPlans[1].finishDate, '2026-08-03', 'fields without an editor stay');
});

test('committed edits to schedule, tasks and milestones survive a tab switch; a milestone edit collects first', () => {
  openSample();
  commit($('#setSchedule .s-content'), '早起');
  commit($('#setTasks [data-tfield="target"]'), '6页');
  $('#setSchedule .sched-row:nth-child(2) .s-content').value = '上网课'; // typed only
  commit($('#setMilestones [data-mfield="name"]'), '完成一半');
  switchTab('check');
  switchTab('settings');
  assert.deepEqual($$('#setSchedule .s-content').map((f) => f.value), ['早起', '上网课', '睡觉']);
  assert.equal($('#setTasks [data-tfield="target"]').value, '6页');
  assert.equal($('#setMilestones [data-mfield="name"]').value, '完成一半');
});

test('a committed schedule time updates the shares in the header and in the summary', () => {
  openSample();
  const badges = () => $('#catBadges').textContent;
  assert.match(badges(), /学习67%/);
  commit($('#setSchedule .sched-row:nth-child(2) .s-time'), '08:00-08:30');
  assert.match(badges(), /学习50%/);
  assert.match($('#scheduleProp').textContent, /学习 50%/);
});

test('add buttons append their new entry and redraw', async (t) => {
  // A second add within the same millisecond gets the next free id.
  const cases = [
    ['addScheduleRow', 'schedule', () => ({ time: '', content: '', emoji: '📌', type: '', day: '每天' })],
    ['addTaskRow', 'tasks', (ms) => ({ id: `t${ms}`, name: '', target: '', emoji: '✅' })],
    ['addMilestoneRow', 'shortTermMilestones', () => ({ date: '2026-08-05', name: '新里程碑' })],
    ['addReadingPlanRow', 'readingPlans', (ms) => ({ id: `book${ms}`, name: '', mode: 'pages', startDate: '2026-08-05' })],
  ];
  for (const [button, member, entry] of cases) {
    await t.test(button, () => {
      openSample();
      const before = getDraft()[member].length;
      $(`#${button}`).click();
      assert.deepEqual(getDraft()[member].at(-1), entry(NOW));
      $(`#${button}`).click();
      assert.equal(getDraft()[member].length, before + 2);
      assert.deepEqual(getDraft()[member].at(-1), entry(NOW + 1));
    });
  }
  assert.equal($$('#setSchedule .sched-row').length, 3, 'the last case drew its own editor only');
  assert.equal($$('#setReadingPlans .rp-row').length, 4);
});

test('delete buttons remove the entry at the stored index, without asking', async (t) => {
  const cases = [
    ['#setSchedule .sched-row:nth-child(2) .del', 'schedule', ['起床', '睡觉'], (e) => e.content],
    ['#setTasks .set-row:nth-child(1) .del', 'tasks', ['read'], (e) => e.id],
    ['#setMilestones .set-row:nth-child(2) .del', 'shortTermMilestones', ['一半'], (e) => e.name],
    ['#setReadingPlans .rp-row:nth-child(1) .del', 'readingPlans', ['book2'], (e) => e.id],
  ];
  for (const [selector, member, left, key] of cases) {
    await t.test(member, () => {
      openSample();
      window.confirm = () => assert.fail('no confirmation');
      $(selector).click();
      assert.deepEqual(getDraft()[member].map(key), left);
    });
  }
});

test('a category button sets the row type; clicking the chosen one keeps it', () => {
  openSample();
  $('#setSchedule .sched-row:nth-child(3) .cat-pick-btn[data-cat="运动"]').click();
  $('#setSchedule .sched-row:nth-child(1) .cat-pick-btn[data-cat="休息"]').click();
  assert.deepEqual(getDraft().schedule.map((e) => e.type), ['休息', '学习', '运动']);
  assert.equal($('#setSchedule .sched-row:nth-child(3) .cat-pick-btn.on').dataset.cat, '运动');
  assert.match($('#catBadges').textContent, /运动/, 'the header follows the draft');
});

// The rows kept showing ✓ after a "once" reminder fired and was switched off.
test('a "once" reminder that fires while the settings page is open shows its switch off', () => {
  openSettings({ alarms: [{ time: '08:00', content: '背古诗', enabled: true, repeat: 'once' }] });
  setClock(() => new Date(2026, 6, 24, 8, 0, 0).getTime());
  resetAlarmTickerForTests();
  tickAlarms();
  assert.equal($('#setAlarms input[data-afield="enabled"]').checked, false);
  resetAlarmTickerForTests();
  setClock(() => NOW);
});
