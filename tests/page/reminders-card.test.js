import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { setClock } from '../../page/foundation/clock.js';
import { renderTodayAlarms } from '../../page/reminders/alarms-card.js';

const CARD = '<div id="todayAlarms"></div><span id="todayAlarmTag"></span>';
// 2026-07-20 is a Monday, 2026-07-25 a Saturday.
const at = (day, h, m) => new Date(2026, 6, day, h, m, 40).getTime();

function drawAt(ms, alarms) {
  setClock(() => ms);
  AppState.alarms = alarms;
  renderTodayAlarms();
  const box = document.getElementById('todayAlarms');
  return {
    box,
    tag: document.getElementById('todayAlarmTag').textContent,
    items: [...box.querySelectorAll('.alarm-item')].map((el) => ({
      classes: el.className,
      time: el.querySelector('.a-time').textContent,
      content: el.querySelector('.a-content').textContent,
      state: el.querySelector('.a-state').textContent,
    })),
    next: box.querySelector('.alarm-next')?.textContent ?? null,
  };
}

beforeEach(() => installDom({ html: CARD }));
after(() => setClock(null));

test('card at 09:58: passed, current and later reminders, and 32 minutes to the one at 10:30', () => {
  const card = drawAt(at(20, 9, 58), [
    { time: '10:30', content: '练琴 <b>"A&B"</b>', enabled: true, repeat: 'daily' },
    { time: '07:00', content: '起床', enabled: true, repeat: 'weekday' },
    { time: '09:58', content: '喝水', enabled: true, repeat: 'once' },
    { time: '12:00', content: '周末午饭', enabled: true, repeat: 'weekend' },
    { time: '08:00', content: '关掉的', enabled: false, repeat: 'daily' },
    { time: '11:00', content: '写字', enabled: true, repeat: 'daily' },
  ]);
  assert.deepEqual(card.items, [
    { classes: 'alarm-item passed', time: '07:00', content: '起床', state: '' },
    { classes: 'alarm-item now', time: '09:58', content: '喝水', state: '现在' },
    { classes: 'alarm-item', time: '10:30', content: '练琴 <b>"A&B"</b>', state: '' },
    { classes: 'alarm-item', time: '11:00', content: '写字', state: '' },
  ]);
  assert.equal(card.tag, '4 项');
  assert.equal(card.next, '🔔 距离下一次提醒：练琴 <b>"A&B"</b> 还有 32 分钟');
  assert.equal(card.box.querySelector('.alarm-next .next-hl').textContent, '练琴 <b>"A&B"</b>');
  assert.equal(card.box.querySelector('b'), null, 'contents are escaped, not mark-up');

  const icons = card.box.querySelectorAll('.a-state svg');
  assert.equal(icons.length, 1);
  const icon = icons[0];
  const expected = {
    class: 'a-done-ic', width: '14', height: '14', viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor',
    'stroke-width': '3', 'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'aria-label': '已过',
  };
  for (const [name, value] of Object.entries(expected)) assert.equal(icon.getAttribute(name), value, name);
  assert.deepEqual([...icon.children].map((c) => [c.tagName, c.getAttribute('d')]), [['path', 'M5 13l4 4L19 7']]);
});

test('nothing active today: the empty line and "0 项"', () => {
  for (const alarms of [
    [
      { time: '07:00', content: '上学', enabled: true, repeat: 'weekday' },
      { time: '08:00', content: '关掉的', enabled: false, repeat: 'daily' },
    ],
    [],
    'not a list',
  ]) {
    const card = drawAt(at(25, 9, 58), alarms);
    assert.equal(card.box.innerHTML, '<div class="alarm-empty">今天没有启用的提醒</div>');
    assert.equal(card.tag, '0 项');
  }
});

test('the next line names the reminder that fires next, or is left out', () => {
  const cases = [
    // Nothing later today.
    [9, 58, [{ time: '08:00', content: '早饭' }, { time: '09:58', content: '喝水' }], null],
    // Ties keep list order.
    [9, 0, [{ time: '10:00', content: '甲' }, { time: '10:00', content: '乙' }], '🔔 距离下一次提醒：甲 还有 60 分钟'],
    // An unpadded time sorts after "09:58" as text but is long past: not announced.
    [9, 58, [{ time: '7:30', content: '早读' }], null],
    // It fires at 07:30, so at 06:00 it is the next one, ahead of 08:00.
    [6, 0, [{ time: '08:00', content: '早饭' }, { time: '7:30', content: '早读' }], '🔔 距离下一次提醒：早读 还有 90 分钟'],
    // Times the scheduler can never fire at are listed but never next.
    [9, 0, [{ time: 'abc', content: '乱写' }, { time: '25:00', content: '太晚' }], null],
  ];
  for (const [h, m, alarms, next] of cases) {
    const card = drawAt(at(20, h, m), alarms);
    assert.equal(card.items.length, alarms.length);
    assert.equal(card.next, next, JSON.stringify(alarms));
  }
});

test('odd records neither break the card nor leak mark-up', () => {
  const card = drawAt(at(20, 9, 58), [
    null,
    7,
    { time: 900, content: { text: 'x' } },
    { content: '<img src=x onerror=alert(1)>' },
    { time: '10:00' },
  ]);
  assert.equal(card.tag, '3 项');
  assert.equal(card.box.querySelector('img'), null);
  assert.deepEqual(
    card.items.map((i) => [i.time, i.content]),
    [['', '<img src=x onerror=alert(1)>'], ['10:00', ''], ['900', '[object Object]']],
  );
  assert.equal(card.next, '🔔 距离下一次提醒： 还有 2 分钟');
});

test('without the card in the document nothing is drawn and nothing fails', () => {
  installDom({ html: '<span id="todayAlarmTag">x</span>' });
  setClock(() => at(20, 9, 58));
  AppState.alarms = [{ time: '10:30', content: '练琴' }];
  renderTodayAlarms();
  assert.equal(document.getElementById('todayAlarmTag').textContent, 'x');
});
