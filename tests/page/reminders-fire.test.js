import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { installFakeAlarmMedia } from './helpers/fake-alarm-media.js';
import { fireAlarm } from '../../page/reminders/fire-alarm.js';

const ALARM = { time: '09:00', content: '练琴', enabled: true, repeat: 'daily' };
let win;

beforeEach(() => {
  win = installDom({ html: '' }).window;
});

test('the notification needs permission "granted"; the tone and vibration never do', () => {
  const cases = [
    ['granted', [{ title: '⏰ 练琴', body: '提醒时间 09:00' }]],
    ['denied', []],
    ['default', []],
    [null, []], // no notification interface at all
  ];
  for (const [permission, notifications] of cases) {
    const media = installFakeAlarmMedia(win, { permission: permission ?? 'granted' });
    if (permission === null) delete win.Notification;
    fireAlarm(ALARM);
    assert.deepEqual(media.notifications, notifications, String(permission));
    assert.equal(media.oscillators.length, 1, `tone with permission ${permission}`);
    const [osc] = media.oscillators;
    assert.equal(osc.type, 'sine');
    assert.equal(osc.frequency.value, 880);
    assert.equal(osc.connectedTo, win.__alarmCtx.destination);
    assert.equal(osc.startAt, 12.5);
    assert.ok(Math.abs(osc.stopAt - 13.1) < 1e-9);
    assert.deepEqual(media.vibrations, [[400, 200, 400]]);
  }
});

test('one audio context for the page, resumed when suspended and exposed on the window', () => {
  const media = installFakeAlarmMedia(win, { audioState: 'suspended' });
  fireAlarm(ALARM);
  fireAlarm(ALARM);
  assert.equal(media.contexts.length, 1);
  assert.equal(win.__alarmCtx, media.contexts[0]);
  assert.equal(win.__alarmCtx.state, 'running');
  assert.equal(media.resumes, 1);
  assert.equal(media.oscillators.length, 2);
});

test('a failing or missing facility is swallowed and the others still run', () => {
  const cases = {
    'notification constructor throws': (w) => {
      w.Notification = class {
        static permission = 'granted';
        constructor() {
          throw new Error('no notification server');
        }
      };
    },
    'audio context cannot be created': (w) => {
      w.AudioContext = class {
        constructor() {
          throw new Error('no audio device');
        }
      };
    },
    'resume rejects': (w) => {
      w.__alarmCtx = new w.AudioContext();
      w.__alarmCtx.state = 'suspended';
      w.__alarmCtx.resume = () => Promise.reject(new Error('not allowed'));
    },
    'no audio interface': (w) => {
      delete w.AudioContext;
    },
    'vibrate throws': (w) => {
      w.navigator.vibrate = () => {
        throw new Error('no motor');
      };
    },
    'no vibrate': (w) => {
      delete w.navigator.vibrate;
    },
  };
  for (const [name, breakIt] of Object.entries(cases)) {
    const media = installFakeAlarmMedia(win);
    breakIt(win);
    assert.doesNotThrow(() => fireAlarm(ALARM), name);
    const audioWorks = !/audio|resume/.test(name);
    const vibrateWorks = !/vibrate/.test(name);
    if (!/notification/.test(name)) assert.equal(media.notifications.length, 1, name);
    if (audioWorks) assert.equal(media.oscillators.length, 1, name);
    if (vibrateWorks) assert.equal(media.vibrations.length, 1, name);
  }
});

test('odd reminders still announce themselves', () => {
  const media = installFakeAlarmMedia(win);
  for (const alarm of [undefined, null, { content: 42, time: null }]) fireAlarm(alarm);
  assert.deepEqual(media.notifications.map((n) => [n.title, n.body]), [
    ['⏰ ', '提醒时间 '],
    ['⏰ ', '提醒时间 '],
    ['⏰ 42', '提醒时间 '],
  ]);
  assert.equal(media.oscillators.length, 3);
});
