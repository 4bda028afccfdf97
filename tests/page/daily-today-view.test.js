import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { getDraft, discardDraft, snapshotDraft } from '../../page/records/draft.js';
import { setClock } from '../../page/foundation/clock.js';
import { renderToday } from '../../page/daily/today-view.js';
import { wireTodayView } from '../../page/daily/today-wiring.js';
import { weekMilestones, weekSunday } from '../../page/daily/week-milestones.js';
import { registerViews } from '../../page/register-views.js';
import { showInTwo } from '../../page/frames/draw-in-two.js';

registerViews();

// 2026-08-03 is a Monday, 2026-08-05 a Wednesday, 2026-08-08 a Saturday.
const at = (day, hour = 9) => new Date(2026, 7, day, hour, 0).getTime();
const byId = (id) => document.getElementById(id);

const SCHEDULE = [
  { time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息' },
  { time: '09:00-10:00', content: '上课', emoji: '', type: '学习', day: '工作日' },
  { time: '10:00-11:00', content: '<b>游泳</b> & "跳绳"', emoji: '🏊', type: '运动', day: '节假日' },
  { time: '21:00', content: '睡觉', type: '画画', day: '每天' },
  { time: '7:30-8:00', content: '晨读', emoji: '📖' },
  { time: '', content: '没有时间' },
];

function draw({ today = at(3), schedule = SCHEDULE, alarms = [], tasks = [], milestones = [], milestoneDone = {} } = {}) {
  setClock(() => today);
  Object.assign(AppState, { schedule, alarms, tasks, shortTermMilestones: milestones, milestoneDone });
  renderToday();
}

function rows() {
  return [...byId('todaySchedule').querySelectorAll('.slot')].map((row) => {
    const button = row.querySelector('button.add-alarm-btn');
    return {
      time: row.querySelector('.time').textContent,
      txt: row.querySelector('.txt').textContent,
      type: row.querySelector('.type').textContent,
      idx: button.getAttribute('data-idx'),
      added: button.classList.contains('added'),
      label: button.textContent,
      title: button.title,
    };
  });
}

const bell = (idx) => byId('todaySchedule').querySelector(`[data-idx="${idx}"]`);
const toasts = () => [...document.body.children].filter((el) => el.style.position === 'fixed').map((el) => el.textContent);
const storedAlarms = () => JSON.parse(localStorage.getItem('qingribu_alarms_v1'));

beforeEach(() => {
  installDom();
  wireTodayView();
  discardDraft();
});
after(() => setClock(null));

test('rows by day filter: Monday shows workday rows, Saturday holiday rows, every day the rest', async (t) => {
  const cases = [
    ['Monday', at(3), ['0', '1', '3', '4', '5']],
    ['Saturday', at(8), ['0', '2', '3', '4', '5']],
    ['Sunday', at(9), ['0', '2', '3', '4', '5']],
  ];
  for (const [name, today, shown] of cases) {
    await t.test(name, () => {
      draw({ today });
      assert.deepEqual(rows().map((r) => r.idx), shown);
      assert.equal(byId('todayProgressTag').textContent, '5 项');
    });
  }
  await t.test('no row applies', () => {
    draw({ schedule: [{ time: '10:00-11:00', content: '周末', day: '节假日' }] });
    assert.equal(byId('todaySchedule').innerHTML, '');
    assert.equal(byId('todayProgressTag').textContent, '0 项');
  });
});

test('row mark-up: time, emoji or pin, escaped content, category colours, bell', () => {
  draw({ today: at(8) });
  const [first, swim, sleep] = rows();
  assert.deepEqual(first, { time: '07:30-08:00', txt: '🌅 起床', type: '休息', idx: '0', added: false, label: '🔔', title: '加入今日提醒' });
  assert.equal(swim.txt, '🏊 <b>游泳</b> & "跳绳"');
  assert.equal(sleep.txt, '📌 睡觉');
  const row = byId('todaySchedule').querySelector('.slot');
  assert.equal(row.getAttribute('style'), 'border-left:4px solid #6d28d9');
  assert.match(row.querySelector('.type').getAttribute('style'), /background:#6d28d922;color:#6d28d9/);
  // A type outside the table takes the fallback colour.
  assert.equal(byId('todaySchedule').querySelectorAll('.slot')[2].getAttribute('style'), 'border-left:4px solid #94a3b8');
});

// "7:30-8:00" starts at the same 07:30 as "07:30-08:00": one reading of times for the bell.
test('a row counts as added when a reminder has its start time or its content', () => {
  draw({
    alarms: [
      { time: '07:30', content: '别的事', enabled: true, repeat: 'daily' },
      { time: '23:59', content: '上课', enabled: false, repeat: 'daily' },
    ],
  });
  assert.deepEqual(rows().map((r) => [r.idx, r.added, r.label, r.title]), [
    ['0', true, '✓', '已加入今日提醒'],
    ['1', true, '✓', '已加入今日提醒'],
    ['3', false, '🔔', '加入今日提醒'],
    ['4', true, '✓', '已加入今日提醒'],
    ['5', false, '🔔', '加入今日提醒'],
  ]);
});

test('the bell adds a reminder with the start time and the derived repeat, then removes it', () => {
  draw({ today: at(8, 6) });
  bell(2).click();
  assert.deepEqual(storedAlarms(), [{ time: '10:00', content: '<b>游泳</b> & "跳绳"', enabled: true, repeat: 'weekend' }]);
  assert.equal(rows()[1].added, true);
  assert.deepEqual(toasts(), ['已加入今日提醒']);
  // The reminders card is redrawn too.
  assert.equal(byId('todayAlarms').querySelector('.a-content').textContent, '<b>游泳</b> & "跳绳"');

  bell(3).click();
  bell(4).click();
  assert.deepEqual(storedAlarms().slice(1), [
    { time: '21:00', content: '睡觉', enabled: true, repeat: 'daily' },
    { time: '07:30', content: '晨读', enabled: true, repeat: 'daily' },
  ]);

  bell(2).click();
  assert.deepEqual(storedAlarms().map((a) => a.content), ['睡觉', '晨读']);
  assert.equal(rows()[1].added, false);
  assert.deepEqual(toasts(), ['已加入今日提醒', '已加入今日提醒', '已加入今日提醒', '已移除该提醒']);
});

test('pressing an added row removes the first reminder that matches by time or content', () => {
  draw({
    alarms: [
      { time: '06:00', content: '其他', enabled: true, repeat: 'daily' },
      { time: '12:00', content: '起床', enabled: true, repeat: 'daily' },
      { time: '07:30', content: '别的事', enabled: true, repeat: 'daily' },
    ],
  });
  bell(0).click();
  assert.deepEqual(storedAlarms().map((a) => a.time), ['06:00', '07:30']);
  bell(0).click();
  assert.deepEqual(storedAlarms().map((a) => a.time), ['06:00']);
  assert.deepEqual(toasts(), ['已移除该提醒', '已移除该提醒']);
});

test('with a settings draft the change is mirrored into the draft as a separate record', () => {
  draw({ alarms: [{ time: '06:00', content: '早', enabled: true, repeat: 'daily' }] });
  const draft = snapshotDraft();
  draft.alarms.push({ time: '07:30', content: '未保存', enabled: true, repeat: 'once' });
  bell(1).click();
  assert.deepEqual(AppState.alarms.at(-1), { time: '09:00', content: '上课', enabled: true, repeat: 'weekday' });
  assert.deepEqual(getDraft().alarms.at(-1), AppState.alarms.at(-1));
  assert.notEqual(getDraft().alarms.at(-1), AppState.alarms.at(-1));

  // Removing takes the first match from each list on its own.
  bell(1).click();
  assert.deepEqual(AppState.alarms.map((a) => a.time), ['06:00']);
  assert.deepEqual(getDraft().alarms.map((a) => a.content), ['早', '未保存']);
  bell(0).click(); // 07:30 起床: not stored, so added to both lists
  assert.deepEqual(getDraft().alarms.map((a) => a.content), ['早', '未保存', '起床']);
  bell(0).click(); // stored: removes 起床; draft: its first match by time is the unsaved 07:30 one
  assert.deepEqual(AppState.alarms.map((a) => a.content), ['早']);
  assert.deepEqual(getDraft().alarms.map((a) => a.content), ['早', '起床']);
});

test('without a draft none is created; a row without time or an unknown index does nothing', () => {
  draw();
  bell(5).click();
  const stray = document.createElement('button');
  stray.className = 'add-alarm-btn';
  stray.setAttribute('data-idx', '99');
  document.body.append(stray);
  stray.click();
  stray.setAttribute('data-idx', 'abc');
  stray.click();
  assert.equal(localStorage.getItem('qingribu_alarms_v1'), null);
  assert.deepEqual(toasts(), []);
  bell(0).click();
  assert.equal(getDraft(), null);
  assert.equal(storedAlarms().length, 1);
});

test('task overview: emoji or tick, name, target, count tag', () => {
  draw({ tasks: [{ id: 't1', name: '阅读 <30> 分钟', target: '≥5页', emoji: '📖' }, { id: 't2', name: '跳绳', target: '' }, null] });
  const tasks = [...byId('todayTasks').querySelectorAll('.task')];
  assert.deepEqual(tasks.map((t) => [t.querySelector('.emoji').textContent, t.querySelector('.name').textContent, t.querySelector('.target').textContent]), [
    ['📖', '阅读 <30> 分钟', '目标：≥5页'],
    ['✅', '跳绳', '目标：'],
  ]);
  assert.equal(byId('todayTasks').querySelectorAll('input').length, 0);
  assert.equal(byId('todayTaskTag').textContent, '2 项');
});

test('week milestones: due by Sunday, not done first, by date, ties in list order, with their marks', () => {
  const milestones = [
    { date: '2026-08-07', name: '本周五' },
    { date: '2026-08-10', name: '下周一' },
    { date: '2026-07-10', name: '上个月' },
    { date: '2026-08-05', name: '今天甲' },
    { date: '2026-08-05', name: '今天 <乙> & "丙"' },
    { date: '', name: '无日期' },
    { date: '2026-08-01', name: '已完成' },
  ];
  draw({ today: at(5), milestones, milestoneDone: { '2026-08-01||已完成': true, '2026-08-07||本周五': false } });
  const items = [...byId('milestoneList').querySelectorAll('.milestone')].map((m) => {
    const button = m.querySelector('button');
    return [m.querySelector('.m-date').textContent, m.querySelector('.m-name').textContent,
      button ? `${button.className}|${button.textContent}|${button.getAttribute('data-milestone')}` : m.lastChild.textContent];
  });
  assert.deepEqual(items, [
    ['', '⏳ 无日期', 'btn small|标记达成|||无日期'],
    ['07-10', '⏳ 上个月', 'btn small|标记达成|2026-07-10||上个月'],
    ['08-05', '⏳ 今天甲', 'btn small|标记达成|2026-08-05||今天甲'],
    ['08-05', '⏳ 今天 <乙> & "丙"', 'btn small|标记达成|2026-08-05||今天 <乙> & "丙"'],
    ['08-07', '🔜 本周五', '未到期'],
    ['08-01', '✅ 已完成', 'btn small soft|已达成|2026-08-01||已完成'],
  ]);
});

test('weekMilestones cuts at this week\'s Sunday, also on the Sunday itself', () => {
  const list = [{ date: '2026-08-09', name: 'a' }, { date: '2026-08-10', name: 'b' }, null, { name: 'c' }];
  for (const day of [3, 9]) {
    assert.equal(weekSunday(new Date(at(day))), '2026-08-09');
    assert.deepEqual(weekMilestones(list, new Date(at(day))).map((m) => m.name), ['a', 'c']);
  }
  assert.equal(weekSunday(new Date(at(10))), '2026-08-16');
});

test('no milestone this week: one line', () => {
  draw({ milestones: [{ date: '2026-09-01', name: '开学' }] });
  assert.equal(byId('milestoneList').textContent, '本周暂无里程碑');
});

test('odd records in every list draw without breaking', () => {
  draw({
    schedule: [null, 7, { time: 800, content: { a: 1 }, emoji: null, type: ['x'], day: 5 }],
    alarms: [null, { time: 5, content: 6 }],
    tasks: 'nope',
    milestones: { a: 1 },
    milestoneDone: null,
  });
  assert.deepEqual(rows().map((r) => [r.time, r.txt, r.idx]), [['800', '📌 ', '2']]);
  assert.equal(byId('todayTaskTag').textContent, '0 项');
  assert.equal(byId('milestoneList').textContent, '本周暂无里程碑');
  // "800" is no clock time: a reminder at it could never fire, so none is added.
  bell(2).click();
  assert.equal(storedAlarms(), null);
  assert.match(toasts().at(-1), /开始时间看不懂/);
});

test('the bell refuses a start that is no clock time, and normalises one that can be read', async (t) => {
  const cases = [
    ['24:00-25:00', null],
    ['7:60', null],
    ['早上-09:00', null],
    ['7:5-8:00', '07:05'],
    ['\uFF19:\uFF10\uFF10-10:00', '09:00'],
    ['\u200F07:30\u200E-08:00', '07:30'],
  ];
  for (const [time, stored] of cases) {
    await t.test(time, () => {
      draw({ schedule: [{ time, content: '练琴' }], alarms: [] });
      bell(0).click();
      if (stored === null) {
        assert.equal(storedAlarms(), null);
        assert.match(toasts().at(-1), /开始时间看不懂/);
      } else {
        assert.deepEqual(storedAlarms().map((a) => a.time), [stored]);
        assert.deepEqual(toasts().at(-1), '已加入今日提醒');
      }
    });
  }
});

test('a long day shown again holds back its rows past the first until the frame; a drawing in between ends the wait', async () => {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 5)));
  const long = Array.from({ length: 30 }, (_, i) => ({ time: `${String(6 + Math.floor(i / 2)).padStart(2, '0')}:${i % 2 ? '30' : '00'}`, content: `第${i + 1}项` }));
  const alarms = long.map((row) => ({ time: row.time, content: row.content, enabled: true, repeat: 'daily' }));
  const held = () => ['todaySchedule', 'todayAlarms', 'todayTasks'].filter((id) => byId(id).classList.contains('rows-later'));
  draw({ today: at(3, 5), schedule: long, alarms, tasks: [{ name: '读书' }] });
  await frame();
  showInTwo(byId('tab-today'));
  // Only the long lists, and only the rows past a window's worth: every row is still there.
  assert.deepEqual(held(), ['todaySchedule', 'todayAlarms']);
  assert.equal(byId('todaySchedule').children.length, 30);
  await frame();
  assert.deepEqual(held(), []);

  showInTwo(byId('tab-today'));
  draw({ today: at(3, 5), schedule: long, alarms });
  assert.deepEqual(held(), [], 'a list drawn anew is drawn in two instead');
  await frame();
  assert.deepEqual(held(), []);
  assert.equal(byId('todaySchedule').children.length, 30);
  showInTwo(byId('tab-check'));
  assert.deepEqual(held(), [], 'another tab holds nothing of this one');
});

test('a long day is drawn in two: the first rows at once, the rest after the frame, each row once', async () => {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 5)));
  const long = Array.from({ length: 30 }, (_, i) => ({ time: `${String(6 + Math.floor(i / 2)).padStart(2, '0')}:${i % 2 ? '30' : '00'}`, content: `第${i + 1}项` }));
  const alarms = long.map((row) => ({ time: row.time, content: row.content, enabled: true, repeat: 'daily' }));
  draw({ today: at(3, 5), schedule: long, alarms });
  const counts = () => [byId('todaySchedule').children.length, byId('todayAlarms').querySelectorAll('.alarm-item').length];
  assert.deepEqual(counts(), [24, 24]);
  assert.equal(byId('todayProgressTag').textContent, '30 项', 'the count is of the whole day');
  assert.equal(byId('todayAlarms').querySelector('.alarm-next'), null, 'the next-reminder line comes with the rest');

  // Drawn again before the rest came (a bell, a new minute): the old rest never lands.
  draw({ today: at(3, 5), schedule: long, alarms });
  await frame();
  assert.deepEqual(counts(), [30, 30]);
  assert.deepEqual(rows().map((r) => r.txt), long.map((r) => `📌 ${r.content}`));
  assert.match(byId('todayAlarms').lastElementChild.textContent, /第1项 还有 60 分钟/);

  // Fewer rows than a window's worth, and a hidden window: all at once, and a pending rest is dropped.
  draw({ today: at(3, 5), schedule: long, alarms });
  draw({ today: at(3, 5), schedule: long.slice(0, 3), alarms: [] });
  await frame();
  assert.deepEqual(counts(), [3, 0]);
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  draw({ today: at(3, 5), schedule: long, alarms });
  assert.deepEqual(counts(), [30, 30]);
});
