// Once-a-second work and the window's visibility: every second while seen, at each minute's start
// (or never) while hidden, at once when shown again, nothing after stop.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { startPacedTicks } from '../../page/frames/paced-ticks.js';

const START = new Date(2026, 6, 24, 9, 0, 30).getTime(); // 09:00:30 local time
const clockText = (ms) => new Date(ms).toTimeString().slice(0, 8) + '.' + String(ms % 1000).padStart(3, '0');

// The mock clock shows the end of a tick() to every timer run in it: small steps keep it true.
function advance(t, ms) {
  for (let left = ms; left > 0; left -= 10) t.mock.timers.tick(Math.min(10, left));
}

function setUp(t) {
  installDom({ html: '' });
  t.mock.timers.enable({ apis: ['setInterval', 'setTimeout', 'Date'], now: START });
  setClock(null);
  let hidden = false;
  Object.defineProperty(document, 'hidden', { get: () => hidden, configurable: true });
  return (value) => {
    hidden = value;
    document.dispatchEvent(new window.Event('visibilitychange'));
  };
}

const cases = [
  // [hidden pace, ticks in 2.5 minutes hidden from 09:00:30]
  ['minute', ['09:01:00.020', '09:02:00.020', '09:03:00.020']],
  ['never', []],
];
for (const [pace, expected] of cases) {
  test(`hidden with pace "${pace}": ${expected.length} ticks in two and a half minutes; seen: every second, from the moment it is shown`, (t) => {
    const setHidden = setUp(t);
    const ticks = [];
    const ticker = startPacedTicks(() => ticks.push(clockText(Date.now())), { hidden: pace });
    advance(t, 3000);
    assert.deepEqual(ticks, ['09:00:31.000', '09:00:32.000', '09:00:33.000'], 'seen');

    ticks.length = 0;
    setHidden(true);
    advance(t, 150000 - 3000 + 100); // to 09:03:00.100
    assert.deepEqual(ticks, expected, 'hidden');

    ticks.length = 0;
    setHidden(false); // 09:03:00.100
    advance(t, 2000);
    assert.deepEqual(ticks, ['09:03:00.100', '09:03:01.100', '09:03:02.100'], 'shown again');

    ticks.length = 0;
    ticker.stop();
    setHidden(true);
    setHidden(false);
    advance(t, 120000);
    assert.deepEqual(ticks, [], 'stopped');
    setClock(null);
  });
}
