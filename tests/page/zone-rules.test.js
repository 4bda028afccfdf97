// Every rule that reads a date, at local wall-clock moments around the daylight-saving change days
// of 2026 (all Sundays) and across midnight. run-in-zones.test.js runs this file under
// Asia/Shanghai, UTC, Europe/Berlin, America/Los_Angeles and Pacific/Auckland; the expected
// values are the same in each, because every rule counts local calendar days.
import { test, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { installFakeAlarmMedia } from './helpers/fake-alarm-media.js';
import { now, setClock } from '../../page/foundation/clock.js';
import { ageInYears, todayString, weekRange, weekdayName } from '../../page/foundation/dates.js';
import { daysTogether } from '../../page/header/date-badge.js';
import { weekRecord } from '../../page/daily/week-record.js';
import { weekMilestones } from '../../page/daily/week-milestones.js';
import { tickTask } from '../../page/daily/check-wiring.js';
import { alarmActiveToday } from '../../page/reminders/alarm-rules.js';
import { resetAlarmTickerForTests, tickAlarms } from '../../page/reminders/alarm-ticker.js';
import { csvFileName } from '../../page/reading/csv-export.js';
import { readingDays } from '../../page/reading/reading-progress.js';
import { exportFileName } from '../../page/settings-file/export-file.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft } from '../../page/records/draft.js';

const ZONE = process.env.TZ || 'the machine zone';
// [January offset, July offset, { change day: 'forward' | 'back' }] of each zone the runner uses.
const ZONES = {
  'Asia/Shanghai': [-480, -480, {}],
  UTC: [0, 0, {}],
  'Europe/Berlin': [-60, -120, { '2026-03-29': 'forward', '2026-10-25': 'back' }],
  'America/Los_Angeles': [480, 420, { '2026-03-08': 'forward', '2026-11-01': 'back' }],
  'Pacific/Auckland': [-780, -720, { '2026-04-05': 'back', '2026-09-27': 'forward' }],
};
// The change days of all five zones, each with its days-together count from 2026-03-01 and the
// Monday of its week.
const CHANGE_DAYS = [
  { day: '2026-03-08', together: 8, monday: '2026-03-02' },
  { day: '2026-03-29', together: 29, monday: '2026-03-23' },
  { day: '2026-04-05', together: 36, monday: '2026-03-30' },
  { day: '2026-09-27', together: 211, monday: '2026-09-21' },
  { day: '2026-10-25', together: 239, monday: '2026-10-19' },
  { day: '2026-11-01', together: 246, monday: '2026-10-26' },
];

const parts = (text) => text.split('-').map(Number);
const local = (text, h = 0, min = 0, s = 0) => {
  const [y, m, d] = parts(text);
  return new Date(y, m - 1, d, h, min, s).getTime();
};
const shift = (text, days) => {
  const [y, m, d] = parts(text);
  const date = new Date(y, m - 1, d + days);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
};
const compact = (text) => text.replaceAll('-', '');

beforeEach(() => {
  installDom();
  discardDraft();
  resetAlarmTickerForTests();
});
after(() => setClock(null));

test(`[${ZONE}] the zone asked for is in effect, with its change days`, () => {
  const zone = ZONES[process.env.TZ];
  if (!zone) return;
  assert.deepEqual([new Date(2026, 0, 15).getTimezoneOffset(), new Date(2026, 6, 15).getTimezoneOffset()], zone.slice(0, 2));
  for (const { day } of CHANGE_DAYS) {
    const hours = (local(shift(day, 1)) - local(day)) / 3_600_000;
    assert.equal(hours, { forward: 23, back: 25 }[zone[2][day]] ?? 24, day);
  }
});

// Sunday the change day: just before it, in its small hours on both sides of the change, at its
// end, and the Monday after at midnight.
function momentsOf({ day, together, monday }) {
  const next = shift(day, 1);
  const nextSunday = shift(day, 7);
  return [
    { at: local(shift(day, -1), 23, 59, 59), today: shift(day, -1), together: together - 1, monday, sunday: day, name: '周六' },
    { at: local(day, 0, 0, 0), today: day, together, monday, sunday: day, name: '周日' },
    { at: local(day, 1, 30), today: day, together, monday, sunday: day, name: '周日' },
    { at: local(day, 3, 30), today: day, together, monday, sunday: day, name: '周日' },
    { at: local(day, 23, 59, 59), today: day, together, monday, sunday: day, name: '周日' },
    { at: local(next, 0, 0, 0), today: next, together: together + 1, monday: next, sunday: nextSunday, name: '周一' },
  ];
}

test(`[${ZONE}] dates, days together, week, names and day rules around every change day`, async (t) => {
  for (const change of CHANGE_DAYS) {
    for (const m of momentsOf(change)) {
      await t.test(new Date(m.at).toString(), () => {
        setClock(() => m.at);
        assert.equal(todayString(), m.today);
        assert.equal(weekdayName(), m.name);
        assert.deepEqual(weekRange(), { monday: m.monday, sunday: m.sunday });
        assert.equal(daysTogether('2026-03-01', m.at), m.together);
        // Born on the change day eight years before: eight from that date on.
        assert.equal(ageInYears(`2018-${change.day.slice(5)}`), m.today >= change.day ? 8 : 7);
        assert.equal(csvFileName(), `阅读记录_${compact(m.today)}.csv`);
        assert.equal(exportFileName({ name: '小明' }, now()), `晴日簿设置_小明_${compact(m.today)}.json`);
        const weekend = m.name === '周六' || m.name === '周日';
        assert.equal(alarmActiveToday({ time: '08:00', repeat: 'weekend' }), weekend);
        assert.equal(alarmActiveToday({ time: '08:00', repeat: 'weekday' }), !weekend);
        // Milestones due by this week's Sunday are listed, the ones after it are not.
        const milestones = [{ date: m.sunday, name: '本周' }, { date: shift(m.sunday, 1), name: '下周' }];
        assert.deepEqual(weekMilestones(milestones).map((x) => x.name), ['本周']);
      });
    }
  }
});

test(`[${ZONE}] week record and streak over a change day`, async (t) => {
  const tasks = [{ id: 'a' }, { id: 'b' }];
  for (const { day, monday } of CHANGE_DAYS) {
    await t.test(day, () => {
      // Ticks from Thursday to the change day (Sunday).
      const taskCheck = {};
      for (let i = -3; i <= 0; i += 1) taskCheck[shift(day, i)] = { a: true, b: i === 0 };
      setClock(() => local(day, 23, 59, 59));
      const sunday = weekRecord(tasks, taskCheck, now());
      assert.deepEqual(sunday.days.map((d) => d.date), [0, 1, 2, 3, 4, 5, 6].map((i) => shift(monday, i)));
      assert.deepEqual(sunday.days.map((d) => d.done), [0, 0, 0, 1, 1, 1, 2]);
      assert.deepEqual([sunday.done, sunday.checkInDays, sunday.streak], [5, 4, 4]);
      assert.equal(sunday.days.filter((d) => d.future).length, 0);
      assert.equal(sunday.days[6].isToday, true);
      // Monday 00:00: a new, empty week; the streak still counts back from yesterday.
      setClock(() => local(shift(day, 1)));
      const mondayRecord = weekRecord(tasks, taskCheck, now());
      assert.equal(mondayRecord.days[0].date, shift(day, 1));
      assert.deepEqual([mondayRecord.done, mondayRecord.checkInDays, mondayRecord.streak], [0, 0, 4]);
      assert.equal(mondayRecord.days.filter((d) => d.future).length, 6);
    });
  }
});

test(`[${ZONE}] reading days count calendar days, both ends included`, () => {
  const cases = [
    ['2026-03-28', '2026-03-30', 3],
    ['2026-03-29', '2026-03-29', 1],
    ['2026-03-08', '2026-03-09', 2],
    ['2026-10-24', '2026-10-26', 3],
    ['2026-04-04', '2026-09-28', 178],
    ['2026-03-07', '2026-11-02', 241],
    ['2026-01-01', '2026-12-31', 365],
  ];
  for (const [start, finish, days] of cases) assert.equal(readingDays(start, finish), days, `${start} → ${finish}`);
});

// Ticks every second from `fromMs` to `toMs` (real instants, so the wall clock jumps or repeats
// an hour where the zone changes) and returns "HH:MM content" of each notification.
function runTicker(fromMs, toMs, stepMs = 1000) {
  const media = installFakeAlarmMedia(window);
  const fired = [];
  for (let at = fromMs; at <= toMs; at += stepMs) {
    setClock(() => at);
    const before = media.notifications.length;
    tickAlarms();
    for (const n of media.notifications.slice(before)) {
      const d = new Date(at);
      fired.push(`${todayString()} ${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')} ${n.title}`);
    }
  }
  return fired;
}

test(`[${ZONE}] a run across midnight: reminders and check-ins go to the new day at 00:00`, () => {
  const day = '2026-10-25';
  const next = '2026-10-26';
  AppState.alarms = [
    { time: '23:59', content: '每天晚', enabled: true, repeat: 'daily' },
    { time: '23:59', content: '周末晚', enabled: true, repeat: 'weekend' },
    { time: '00:00', content: '每天零点', enabled: true, repeat: 'daily' },
    { time: '0:00', content: '工作日零点', enabled: true, repeat: 'weekday' },
    { time: '00:00', content: '周末零点', enabled: true, repeat: 'weekend' },
    { time: '00:01', content: '一次', enabled: true, repeat: 'once' },
  ];
  localStorage.clear();
  const fired = runTicker(local(day, 23, 58, 58), local(next, 0, 1, 1));
  assert.deepEqual(fired, [
    `${day} 23:59 ⏰ 每天晚`,
    `${day} 23:59 ⏰ 周末晚`,
    `${next} 00:00 ⏰ 每天零点`,
    `${next} 00:00 ⏰ 工作日零点`,
    `${next} 00:01 ⏰ 一次`,
  ]);
  assert.equal(AppState.alarms[5].enabled, false);

  AppState.tasks = [{ id: 'a' }];
  AppState.taskCheck = {};
  setClock(() => local(day, 23, 59, 59));
  tickTask('a', true);
  setClock(() => local(next, 0, 0, 0));
  tickTask('a', false);
  assert.deepEqual(AppState.taskCheck, { [day]: { a: true }, [next]: { a: false } });
});

test(`[${ZONE}] over a change night each reminder fires at most once`, async (t) => {
  const zone = ZONES[process.env.TZ]?.[2] ?? {};
  for (const { day } of CHANGE_DAYS) {
    await t.test(day, () => {
      resetAlarmTickerForTests();
      AppState.alarms = ['01:30', '02:30', '03:30', '04:00'].map((time) => ({ time, content: time, enabled: true, repeat: 'daily' }));
      const fired = runTicker(local(day, 0, 0, 0), local(day, 4, 0, 30), 30_000);
      const counts = Object.fromEntries(['01:30', '02:30', '03:30', '04:00'].map((time) => [time, fired.filter((f) => f.endsWith(time)).length]));
      // Where the clock jumps from 02:00 to 03:00 the minute 02:30 never comes, so that reminder
      // does not sound that night; every other one sounds exactly once, a repeated hour included.
      const skipped = zone[day] === 'forward';
      assert.deepEqual(counts, { '01:30': 1, '02:30': skipped ? 0 : 1, '03:30': 1, '04:00': 1 });
    });
  }
});
