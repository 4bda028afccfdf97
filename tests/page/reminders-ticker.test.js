import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { installFakeAlarmMedia } from './helpers/fake-alarm-media.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft, snapshotDraft } from '../../page/records/draft.js';
import { setClock } from '../../page/foundation/clock.js';
import { formatDate, minuteKey } from '../../page/foundation/dates.js';
import { resetAlarmTickerForTests, startAlarmTicker, tickAlarms } from '../../page/reminders/alarm-ticker.js';

// 2026-07-24 is a Friday, 2026-07-25 a Saturday.
const FRIDAY_MIDNIGHT = new Date(2026, 6, 24, 0, 0, 0).getTime();
const at = (day, h, m, s = 0) => new Date(2026, 6, day, h, m, s).getTime();

let media;

beforeEach(() => {
  const dom = installDom({ html: '<div id="todayAlarms"></div>' });
  media = installFakeAlarmMedia(dom.window);
  resetAlarmTickerForTests();
  discardDraft();
});

afterEach(() => {
  resetAlarmTickerForTests();
  setClock(null);
});

function tickAt(ms) {
  setClock(() => ms);
  tickAlarms();
}

const storedAlarms = () => JSON.parse(localStorage.getItem('qingribu_alarms_v1'));

test('two days of ticks: each reminder fires once a day, on its days, all of a minute together', () => {
  AppState.alarms = [
    { time: '07:00', content: '起床', enabled: true, repeat: 'daily' },
    { time: '07:00', content: '刷牙', enabled: true, repeat: 'daily' },
    { time: '7:30', content: '早读', enabled: true, repeat: 'daily' },
    { time: '12:00', content: '周末午饭', enabled: true, repeat: 'weekend' },
    { time: '13:00', content: '午睡', enabled: true, repeat: 'weekday' },
    { time: '15:00', content: '关掉的', enabled: false, repeat: 'daily' },
    { time: '20:00', content: '交作业', enabled: true, repeat: 'once' },
    null,
    { time: 'abc', content: '乱写', enabled: true },
  ];
  const fired = [];
  const tones = [];
  for (let s = 0; s < 2 * 86400; s += 1) {
    const ms = FRIDAY_MIDNIGHT + s * 1000;
    const seen = media.notifications.length;
    const heard = media.oscillators.length;
    tickAt(ms);
    const when = `${formatDate(new Date(ms))} ${minuteKey(new Date(ms))}:${String(s % 60).padStart(2, '0')}`;
    for (const n of media.notifications.slice(seen)) fired.push(`${when} ${n.title} / ${n.body}`);
    if (media.oscillators.length > heard) tones.push(when);
  }
  assert.deepEqual(fired, [
    '2026-07-24 07:00:00 ⏰ 起床 / 提醒时间 07:00',
    '2026-07-24 07:00:00 ⏰ 刷牙 / 提醒时间 07:00',
    '2026-07-24 07:30:00 ⏰ 早读 / 提醒时间 7:30',
    '2026-07-24 13:00:00 ⏰ 午睡 / 提醒时间 13:00',
    '2026-07-24 20:00:00 ⏰ 交作业 / 提醒时间 20:00',
    '2026-07-25 07:00:00 ⏰ 起床 / 提醒时间 07:00',
    '2026-07-25 07:00:00 ⏰ 刷牙 / 提醒时间 07:00',
    '2026-07-25 07:30:00 ⏰ 早读 / 提醒时间 7:30',
    '2026-07-25 12:00:00 ⏰ 周末午饭 / 提醒时间 12:00',
  ]);
  // One tone (and one vibration) per firing minute, however many reminders share it.
  assert.deepEqual(tones, [
    '2026-07-24 07:00:00', '2026-07-24 07:30:00', '2026-07-24 13:00:00', '2026-07-24 20:00:00',
    '2026-07-25 07:00:00', '2026-07-25 07:30:00', '2026-07-25 12:00:00',
  ]);
  assert.equal(media.oscillators.length, tones.length);
  assert.equal(media.vibrations.length, tones.length);
  assert.equal(media.contexts.length, 1);

  assert.equal(AppState.alarms[6].enabled, false);
  assert.deepEqual(storedAlarms()[6], { time: '20:00', content: '交作业', enabled: false, repeat: 'once' });
  assert.equal(storedAlarms().filter((a) => a?.enabled === false).length, 2, 'only the once reminder changed');
});

test('a minute fires once per date: later ticks in it do not, the next date does', () => {
  AppState.alarms = [{ time: '09:00', content: '练琴', enabled: true, repeat: 'daily' }];
  tickAt(at(24, 9, 0, 1));
  tickAt(at(24, 9, 0, 1));
  tickAt(at(24, 9, 0, 59));
  assert.equal(media.notifications.length, 1);
  // The page slept through midnight and wakes in the same minute of the next day.
  tickAt(at(25, 9, 0, 20));
  assert.equal(media.notifications.length, 2);
});

test('a reminder stored during its own minute fires at the next tick, even after another fired in it', () => {
  AppState.alarms = [{ time: '09:00', content: '练琴', enabled: true, repeat: 'daily' }];
  tickAt(at(24, 9, 0, 5));
  AppState.alarms = [
    { time: '09:00', content: '练琴', enabled: true, repeat: 'daily' },
    { time: '9:00', content: '喝水', enabled: true, repeat: 'daily' },
  ];
  tickAt(at(24, 9, 0, 6));
  tickAt(at(24, 9, 0, 7));
  assert.deepEqual(media.notifications.map((n) => n.title), ['⏰ 练琴', '⏰ 喝水']);
  assert.equal(media.oscillators.length, 2);
});

test('a fired "once" reminder stays off when an older settings draft is saved', () => {
  AppState.alarms = [
    { time: '20:00', content: '交作业', enabled: true, repeat: 'once' },
    { time: '21:00', content: '洗澡', enabled: true, repeat: 'daily' },
  ];
  const draft = snapshotDraft();
  tickAt(at(24, 20, 0, 3));
  assert.equal(media.notifications.length, 1);
  assert.equal(storedAlarms()[0].enabled, false);
  assert.equal(draft.alarms[0].enabled, false);
  assert.equal(draft.alarms[1].enabled, true);

  // What a settings save does: the draft's reminders become the stored ones.
  AppState.alarms = structuredClone(draft.alarms);
  tickAt(at(25, 20, 0, 3));
  assert.equal(media.notifications.length, 1);
});

test('the ticker starts once and its first tick, a second after a start at 09:00:30, fires 09:00', (t) => {
  t.mock.timers.enable({ apis: ['setInterval', 'Date'], now: at(24, 9, 0, 30) });
  setClock(null);
  AppState.alarms = [{ time: '09:00', content: '练琴', enabled: true, repeat: 'daily' }];
  startAlarmTicker();
  const timer = window.__alarmTimer;
  startAlarmTicker();
  assert.equal(window.__alarmTimer, timer);
  t.mock.timers.tick(999);
  assert.equal(media.notifications.length, 0);
  t.mock.timers.tick(1);
  assert.deepEqual(media.notifications, [{ title: '⏰ 练琴', body: '提醒时间 09:00' }]);
  t.mock.timers.tick(40000);
  assert.equal(media.notifications.length, 1);
});

test('odd reminder lists never stop the ticker', () => {
  for (const alarms of [undefined, 'x', [1, 'a', null, { time: ['09:00'] }, { time: '09:00', content: null }]]) {
    AppState.alarms = alarms;
    assert.doesNotThrow(() => tickAt(at(24, 9, 0, 1)));
  }
  assert.deepEqual(media.notifications, [{ title: '⏰ ', body: '提醒时间 09:00' }]);
});

// The clock moved under the scheduler: each reminder fires at most once per day and minute, and
// minutes skipped by a forward jump of up to ten minutes are caught up once, saying their time.
test('clock jumps: back across midnight, forward over a minute, forward too far, and a suspend', async (t) => {
  const cases = [
    {
      name: 'set back one hour across midnight after a 00:10 reminder fired',
      alarms: [{ time: '00:10', content: '喝水', enabled: true, repeat: 'daily' }],
      ticks: [at(25, 0, 10, 0), at(25, 0, 30, 0), at(24, 23, 30, 0), at(24, 23, 59, 59), at(25, 0, 10, 0), at(25, 0, 10, 30)],
      fired: ['⏰ 喝水 / 提醒时间 00:10'],
    },
    {
      name: 'forward five minutes over a reminder',
      alarms: [{ time: '09:02', content: '练琴', enabled: true, repeat: 'once' }],
      ticks: [at(24, 9, 0, 0), at(24, 9, 0, 1), at(24, 9, 5, 1), at(24, 9, 5, 2)],
      fired: ['⏰ 练琴 / 提醒时间 09:02'],
      storedEnabled: [false],
    },
    {
      name: 'forward two hours: nothing replayed',
      alarms: [{ time: '10:00', content: '跳绳', enabled: true, repeat: 'daily' }],
      ticks: [at(24, 9, 30, 0), at(24, 11, 30, 0)],
      fired: [],
    },
    {
      name: 'a suspend of eight minutes over two reminders',
      alarms: [
        { time: '14:01', content: '一', enabled: true, repeat: 'daily' },
        { time: '14:05', content: '二', enabled: true, repeat: 'daily' },
      ],
      ticks: [at(24, 14, 0, 0), at(24, 14, 8, 0), at(24, 14, 8, 1)],
      fired: ['⏰ 一 / 提醒时间 14:01', '⏰ 二 / 提醒时间 14:05'],
    },
  ];
  for (const { name, alarms, ticks, fired, storedEnabled } of cases) {
    await t.test(name, () => {
      resetAlarmTickerForTests();
      AppState.alarms = structuredClone(alarms);
      const seen = media.notifications.length;
      for (const ms of ticks) tickAt(ms);
      assert.deepEqual(media.notifications.slice(seen).map((n) => `${n.title} / ${n.body}`), fired);
      if (storedEnabled) assert.deepEqual(storedAlarms().map((a) => a.enabled), storedEnabled);
    });
  }
});

// A "once" reminder reworded in the settings draft but not saved fired, and fired again with the
// new text right after Save settings in the same minute.
test('a fired "once" reminder reworded in an unsaved draft is switched off there too', () => {
  AppState.alarms = [{ time: '08:00', content: '背古诗', enabled: true, repeat: 'once' }];
  const draft = snapshotDraft();
  draft.alarms[0].content = '背两首古诗';
  tickAt(at(24, 8, 0, 0));
  assert.equal(draft.alarms[0].enabled, false);
  AppState.alarms = structuredClone(draft.alarms);
  const seen = media.notifications.length;
  tickAt(at(24, 8, 0, 5));
  assert.equal(media.notifications.length, seen);
});

test('hidden, the ticker wakes at each minute\'s start only, still on time; shown again, it ticks at once', (t) => {
  t.mock.timers.enable({ apis: ['setInterval', 'setTimeout', 'Date'], now: at(24, 9, 0, 30) });
  setClock(null);
  let hidden = false;
  Object.defineProperty(document, 'hidden', { get: () => hidden, configurable: true });
  const setHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new window.Event('visibilitychange'));
  };
  AppState.alarms = [
    { time: '09:01', content: '喝水', enabled: true, repeat: 'daily' },
    { time: '09:03', content: '练琴', enabled: true, repeat: 'daily' },
  ];
  startAlarmTicker();
  setHidden(true);

  t.mock.timers.tick(29999); // 09:00:59.999
  assert.equal(media.notifications.length, 0);
  t.mock.timers.tick(21); // 09:01:00.020
  assert.deepEqual(media.notifications.map((n) => n.title), ['⏰ 喝水']);
  t.mock.timers.tick(59000); // 09:01:59.020: nothing between the minutes
  assert.equal(media.notifications.length, 1);

  setHidden(false); // shown at 09:01:59.020: a tick at once, then every second
  t.mock.timers.tick(60000);
  t.mock.timers.tick(1000); // 09:03:00.020
  assert.deepEqual(media.notifications.map((n) => n.title), ['⏰ 喝水', '⏰ 练琴']);
  delete document.hidden;
});
