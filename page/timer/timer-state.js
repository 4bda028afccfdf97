// The focus timer's state and its steps, pure: every "now" is an argument (milliseconds).
// While running, the time left is derived from a deadline, so late or bunched ticks (a minimized
// or covered window slows page timers) never lengthen a period.
export const STUDY_SECONDS = 25 * 60;
const BREAK_SECONDS = 5 * 60;
export const TICK_MS = 1000;

// A tick may come a few milliseconds before the second it stands for (timer rounding); it still
// counts as that second.
const TICK_SLACK_MS = 20;

function periodSeconds(mode) {
  return mode === 'break' ? BREAK_SECONDS : STUDY_SECONDS;
}

// `interval` is the wiring's repeating timer handle; `deadline` the end of the period while running.
export function createTimerState() {
  return { running: false, mode: 'study', remain: STUDY_SECONDS, interval: null, deadline: null };
}

// Whole seconds left at `nowMs`: what the display shows.
function remainingAt(state, nowMs) {
  if (!state.running || state.deadline === null) return state.remain;
  return Math.max(0, Math.ceil((state.deadline - nowMs - TICK_SLACK_MS) / 1000));
}

// Returns false when already running.
export function startTimer(state, nowMs) {
  if (state.running) return false;
  state.running = true;
  state.deadline = nowMs + state.remain * 1000;
  return true;
}

// Keeps the whole seconds left; the part of a second already under way counts as not yet used.
export function pauseTimer(state, nowMs) {
  state.remain = remainingAt(state, nowMs);
  state.running = false;
  state.deadline = null;
}

export function resetTimer(state) {
  state.running = false;
  state.deadline = null;
  state.mode = 'study';
  state.remain = STUDY_SECONDS;
}

// One tick. Returns null while the period goes on (or the timer is not running), else the mode of
// the period that just ended; the next period is then armed and waits for Start.
export function advanceTimer(state, nowMs) {
  if (!state.running) return null;
  const left = remainingAt(state, nowMs);
  if (left > 0) {
    state.remain = left;
    return null;
  }
  const ended = state.mode === 'break' ? 'break' : 'study';
  state.running = false;
  state.deadline = null;
  state.mode = ended === 'study' ? 'break' : 'study';
  state.remain = periodSeconds(state.mode);
  return ended;
}
