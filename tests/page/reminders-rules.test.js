import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  alarmActiveToday,
  dueAlarms,
  firedKey,
  switchOffFiredOnce,
} from '../../page/reminders/alarm-rules.js';

// 2026-07-24 is a Friday, 2026-07-25 a Saturday.
const FRIDAY = new Date(2026, 6, 24, 9, 0, 30);
const SATURDAY = new Date(2026, 6, 25, 9, 0, 30);

test('which reminders apply on a day', () => {
  const cases = [
    [{ repeat: 'daily' }, true, true],
    [{ repeat: 'once' }, true, true],
    [{ repeat: 'weekday' }, true, false],
    [{ repeat: 'weekend' }, false, true],
    [{ repeat: 'fortnightly' }, true, true],
    [{}, true, true],
    [{ repeat: 'daily', enabled: false }, false, false],
    [{ repeat: 'weekend', enabled: false }, false, false],
    [{ repeat: 'daily', enabled: 0 }, true, true],
    [null, false, false],
    ['07:00', false, false],
  ];
  for (const [alarm, onFriday, onSaturday] of cases) {
    assert.equal(alarmActiveToday(alarm, FRIDAY), onFriday, `${JSON.stringify(alarm)} on Friday`);
    assert.equal(alarmActiveToday(alarm, SATURDAY), onSaturday, `${JSON.stringify(alarm)} on Saturday`);
  }
});

test('every active reminder of the minute is due, unless it already fired in it', () => {
  const alarms = [
    { time: '09:00', content: '练琴', enabled: true, repeat: 'daily' },
    null,
    { time: '9:00', content: '喝水', enabled: true, repeat: 'weekday' },
    { time: '09:00', content: '周末', enabled: true, repeat: 'weekend' },
    { time: '09:00', content: '关了', enabled: false, repeat: 'daily' },
    { time: '09:01', content: '下一分', enabled: true, repeat: 'daily' },
    { time: 900, content: {}, enabled: true },
  ];
  assert.deepEqual(
    dueAlarms(alarms, FRIDAY).map((a) => a.content),
    ['练琴', '喝水'],
  );
  const fired = new Set([firedKey(alarms[0], '09:00')]);
  assert.deepEqual(
    dueAlarms(alarms, FRIDAY, fired).map((a) => a.content),
    ['喝水'],
  );
  assert.deepEqual(dueAlarms('not a list', FRIDAY), []);
});

test('a fired "once" reminder is switched off in another copy of the list', () => {
  const fired = [{ time: '20:00', content: '交作业', enabled: false, repeat: 'once' }];
  const copy = [
    { time: '20:00', content: '交作业', enabled: true, repeat: 'daily' },
    { time: '20:00', content: '别的', enabled: true, repeat: 'once' },
    null,
    { time: '20:00', content: '交作业', enabled: true, repeat: 'once' },
    { time: '20:00', content: '交作业', enabled: true, repeat: 'once' },
  ];
  assert.equal(switchOffFiredOnce(copy, fired), 1);
  assert.deepEqual(
    copy.map((a) => a?.enabled),
    [true, true, undefined, false, true],
  );
  assert.equal(switchOffFiredOnce(undefined, fired), 0);
});
