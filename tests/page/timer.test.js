// The focus timer on the page document with the page clock and the repeating timer both under the
// test's control: ticks can be made to arrive on time, late or in a burst.
import { test, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock, setElapsedClock } from '../../page/foundation/clock.js';
import { switchTab, wireNavigation } from '../../page/shell/views.js';
import { registerViews } from '../../page/register-views.js';
import { END_ALERTS, initTimer, onTimerStart, timerState, wireTimer } from '../../page/timer/timer-wiring.js';
import { renderTimer } from '../../page/timer/timer-view.js';
import { ownClockTick, setClockWriter } from '../../page/header/clock-pacing.js';

registerViews();

const STUDY = '📚 专注时间（25分钟）';
const BREAK = '🧸 休息时间（5分钟）';
const byId = (id) => document.getElementById(id);
const click = (id) => byId(id).click();

let clockMs;
// How far the wall clock was set away from the time that really passed.
let wallShift;
let alerts;

// What the user sees: display, label and which of Start / Pause can be pressed.
function face() {
  return {
    display: byId('timerDisplay').textContent,
    mode: byId('timerMode').textContent,
    start: !byId('timerStart').disabled,
    pause: !byId('timerPause').disabled,
  };
}

// `ms` of real time pass with the repeating timer firing on time.
function elapse(ms) {
  for (let left = ms; left > 0; left -= Math.min(left, 1000)) {
    clockMs += Math.min(left, 1000);
    mock.timers.tick(Math.min(left, 1000));
  }
}

// `ms` pass while the page's timers are held back (a covered or minimized window); the ticks
// then come all at once or one late tick arrives.
function elapseUnticked(ms) {
  clockMs += ms;
}
function tickNow(count = 1) {
  for (let i = 0; i < count; i += 1) mock.timers.tick(1000);
}

// Runs before every test and subtest alike.
beforeEach(() => {
  mock.timers.reset();
  mock.timers.enable({ apis: ['setInterval'] });
  installDom();
  clockMs = new Date(2026, 7, 3, 9, 0, 0).getTime();
  wallShift = 0;
  setClock(() => clockMs + wallShift);
  setElapsedClock(() => clockMs);
  alerts = [];
  // The alert blocks the page: what shows under it is what the user sees while it is up.
  window.alert = (message) => alerts.push({ message, ...face() });
  initTimer();
  wireTimer();
  wireNavigation();
  renderTimer(timerState());
});
afterEach(() => {
  initTimer();
  mock.timers.reset();
  setClock(null);
  setElapsedClock(null);
});

// The wall clock moved under a running period (by hand, by time sync, a zone change): the period
// keeps its length. It once read 84:48 after the clock went back an hour, and ended at once when
// it went forward.
test('a running period keeps its length when the wall clock is set back or forward', async (t) => {
  for (const [name, shift] of [['back one hour', -3600_000], ['forward one hour', 3600_000], ['back a day', -86_400_000]]) {
    await t.test(name, () => {
      click('timerStart');
      elapse(10_000);
      wallShift = shift;
      elapse(1000);
      assert.equal(face().display, '24:49');
      elapse(24 * 60_000 + 49_000 - 1000);
      assert.equal(alerts.length, 0);
      elapse(1000);
      assert.equal(alerts.length, 1);
      initTimer();
    });
  }
});

test('start-up shows 25:00 and the focus label whatever the document says; only Start and Reset work', () => {
  assert.deepEqual(face(), { display: '25:00', mode: STUDY, start: true, pause: false });
  click('timerPause');
  elapse(5000);
  assert.equal(face().display, '25:00');
});

test('three seconds, Pause: 24:57 stays; Start continues from there; a second Start does nothing', () => {
  click('timerStart');
  assert.deepEqual(face(), { display: '25:00', mode: STUDY, start: false, pause: true });
  elapse(3000);
  assert.equal(face().display, '24:57');
  elapse(400);
  click('timerPause');
  assert.deepEqual(face(), { display: '24:57', mode: STUDY, start: true, pause: false });
  elapse(10000);
  assert.equal(face().display, '24:57');
  assert.equal(timerState().remain, 1497);

  click('timerStart');
  elapse(300);
  onTimerStart(); // already running: no second interval, no new deadline
  elapse(700);
  assert.equal(face().display, '24:56');
  elapse(1000);
  assert.equal(face().display, '24:55');
});

test('the focus period ends with its alert over 00:01, then shows 05:00 and waits for Start', () => {
  click('timerStart');
  elapse(1499 * 1000);
  assert.equal(face().display, '00:01');
  assert.deepEqual(alerts, []);
  elapse(1000);
  assert.deepEqual(alerts, [{ message: END_ALERTS.study, display: '00:01', mode: STUDY, start: true, pause: false }]);
  assert.deepEqual(face(), { display: '05:00', mode: BREAK, start: true, pause: false });
  elapse(60 * 1000);
  assert.deepEqual(face(), { display: '05:00', mode: BREAK, start: true, pause: false });
  assert.equal(alerts.length, 1);

  click('timerStart');
  elapse(300 * 1000);
  assert.deepEqual(alerts.at(-1), { message: END_ALERTS.break, display: '00:01', mode: BREAK, start: true, pause: false });
  assert.deepEqual(face(), { display: '25:00', mode: STUDY, start: true, pause: false });
  elapse(5000);
  assert.equal(face().display, '25:00');
});

test('Reset from any state: focus mode, 25:00, Start enabled', async (t) => {
  const states = [
    ['running', () => { click('timerStart'); elapse(7000); }],
    ['paused', () => { click('timerStart'); elapse(7000); click('timerPause'); }],
    ['in a running break', () => { click('timerStart'); elapse(1500 * 1000); click('timerStart'); elapse(4000); }],
    ['in a waiting break', () => { click('timerStart'); elapse(1500 * 1000); }],
  ];
  for (const [name, reach] of states) {
    await t.test(name, () => {
      reach();
      click('timerReset');
      assert.deepEqual(face(), { display: '25:00', mode: STUDY, start: true, pause: false });
      elapse(3000);
      assert.equal(face().display, '25:00');
    });
  }
});

test('the period ends on time although the ticks come late or in a burst', async (t) => {
  const cases = [
    // [what happens, then the expected face before the alert and after it]
    ['one tick 10 minutes late shows the right time', () => { elapseUnticked(600 * 1000); tickNow(); }, '15:00'],
    ['a burst after 20 minutes of silence does not count each tick as a second', () => { elapseUnticked(1200 * 1000); tickNow(5); }, '05:00'],
    ['late ticks, then one at the deadline ends the period', () => { elapseUnticked(1499.5 * 1000); tickNow(); elapseUnticked(500); tickNow(); }, null],
    ['the first tick after the deadline ends the period at once', () => { elapseUnticked(1530 * 1000); tickNow(); }, null],
  ];
  for (const [name, happen, display] of cases) {
    await t.test(name, () => {
      click('timerStart');
      happen();
      if (display) {
        assert.deepEqual(face(), { display, mode: STUDY, start: false, pause: true });
        assert.deepEqual(alerts, []);
      } else {
        assert.deepEqual(alerts.map((a) => a.message), [END_ALERTS.study]);
        assert.deepEqual(face(), { display: '05:00', mode: BREAK, start: true, pause: false });
      }
    });
  }
});

test('a paused timer keeps what was left when the ticks were behind', () => {
  click('timerStart');
  elapse(2000);
  elapseUnticked(62.7 * 1000);
  click('timerPause');
  assert.equal(face().display, '23:56');
  elapseUnticked(3600 * 1000);
  click('timerStart');
  elapse(1000);
  assert.equal(face().display, '23:55');
});

test('coming back to a hidden page shows the time left at once', () => {
  click('timerStart');
  elapseUnticked(90 * 1000);
  document.dispatchEvent(new window.Event('visibilitychange'));
  assert.equal(face().display, '23:30');
});

test('switching tabs while running neither stops nor resets the countdown', () => {
  click('timerStart');
  elapse(2000);
  for (const tab of ['read', 'today', 'check', 'timer']) {
    switchTab(tab);
    elapse(1000);
  }
  assert.deepEqual(face(), { display: '24:54', mode: STUDY, start: false, pause: true });
});

test('while it runs, the timer writes the header clock in its own tick and the clock tick stands aside', () => {
  let writes = 0;
  setClockWriter(() => (writes += 1));
  try {
    ownClockTick();
    assert.equal(writes, 1, 'stopped: the clock ticks on its own');
    click('timerStart');
    ownClockTick();
    assert.equal(writes, 1, 'running: the clock waits for the timer');
    elapse(2000);
    assert.equal(writes, 3, 'each timer tick writes the clock with the face');
    click('timerPause');
    ownClockTick();
    elapse(1000);
    assert.equal(writes, 4, 'paused: back to the clock tick alone');
  } finally {
    setClockWriter(() => {});
  }
});
