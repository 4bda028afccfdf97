// Draws the focus timer: MM:SS, the period's label and the button states of the current state.
import { clockText } from '../foundation/dates.js';
import { writeText } from '../frames/write-text.js';

const MODE_LABELS = Object.freeze({
  study: '📚 专注时间（25分钟）',
  break: '🧸 休息时间（5分钟）',
});

function timerText(seconds) {
  const whole = Math.max(0, Math.floor(Number(seconds) || 0));
  // Minutes and seconds, written as a clock writes hours and minutes.
  return clockText(whole);
}

function byId(id) {
  return document.getElementById(id);
}

// Start while stopped, Pause while running; Reset always. A button that disables itself while
// it has focus hands focus to the one taking its place, or focus would fall back to the page.
export function renderTimerButtons(state) {
  const start = byId('timerStart');
  const pause = byId('timerPause');
  const focused = document.activeElement;
  if (start) start.disabled = state.running;
  if (pause) pause.disabled = !state.running;
  if (start && focused === start && start.disabled) pause?.focus();
  else if (pause && focused === pause && pause.disabled) start?.focus();
}

export function renderTimerFace(state) {
  const display = byId('timerDisplay');
  if (display) writeText(display, timerText(state.remain));
  const mode = byId('timerMode');
  if (mode) writeText(mode, MODE_LABELS[state.mode] ?? MODE_LABELS.study);
}

// The whole timer card from the state.
export function renderTimer(state) {
  renderTimerFace(state);
  renderTimerButtons(state);
}
