// The page's one focus timer: its buttons, its once-a-second tick and the end-of-period alerts.
// It lives in page memory only and keeps running while other tabs are shown.
import { elapsedMs } from '../foundation/clock.js';
import {
  TICK_MS,
  advanceTimer,
  createTimerState,
  pauseTimer,
  resetTimer,
  startTimer,
} from './timer-state.js';
import { renderTimer, renderTimerButtons, renderTimerFace } from './timer-view.js';
import { clockWithTimerTick, timerLeadsClock } from '../header/clock-pacing.js';

export const END_ALERTS = Object.freeze({
  study: '🎉 太棒了！25分钟学习完成！休息5分钟吧～',
  break: '☀️ 休息结束！开始下一个番茄吧～',
});

let timer = createTimerState();
const wired = new WeakSet();

export function timerState() {
  return timer;
}

// Start-up: a fresh state (a reload starts over).
export function initTimer() {
  stopInterval();
  timer = createTimerState();
  return timer;
}

function stopInterval() {
  if (timer.interval !== null) clearInterval(timer.interval);
  timer.interval = null;
  timerLeadsClock(false);
}

function timerTick() {
  clockWithTimerTick();
  const ended = advanceTimer(timer, elapsedMs());
  if (ended === null) {
    if (timer.running) renderTimerFace(timer);
    return;
  }
  stopInterval();
  renderTimerButtons(timer);
  // The display keeps its last second under the alert and shows the next period afterwards.
  window.alert(END_ALERTS[ended]);
  renderTimerFace(timer);
}

export function onTimerStart() {
  if (!startTimer(timer, elapsedMs())) return;
  stopInterval();
  timer.interval = setInterval(timerTick, TICK_MS);
  timerLeadsClock(true);
  renderTimerButtons(timer);
}

function onTimerPause() {
  stopInterval();
  pauseTimer(timer, elapsedMs());
  renderTimer(timer);
}

function onTimerReset() {
  stopInterval();
  resetTimer(timer);
  renderTimer(timer);
}

const BUTTONS = { timerStart: onTimerStart, timerPause: onTimerPause, timerReset: onTimerReset };

export function wireTimer(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', (event) => {
    const button = event.target?.closest?.('#timerStart, #timerPause, #timerReset');
    if (button && !button.disabled) BUTTONS[button.id]();
  });
  // Back from a minimized or covered window: show the time left at once, not at the next tick.
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'visible' && timer.running) timerTick();
  });
}
