// Reading a run of one-second CPU figures: its median second, and its bursts, each a run of two
// or more seconds in a row above twice that median. One slow second is the scheduler's noise; a
// burst is something that kept drawing (an animation, a fading scrollbar, a blinking caret).
import { median } from './report.mjs';

const BURST_FACTOR = 2;
const BURST_SECONDS = 2;

// `totals`: ms of CPU per second, in order. Bursts as { at (index of the first second), seconds,
// ms (their sum) }.
export function secondsSummary(totals) {
  const middle = totals.length ? median(totals) : 0;
  const bursts = [];
  let run = null;
  const close = () => {
    if (run && run.seconds >= BURST_SECONDS) bursts.push(run);
    run = null;
  };
  totals.forEach((ms, i) => {
    if (ms > middle * BURST_FACTOR) {
      run ??= { at: i, seconds: 0, ms: 0 };
      run.seconds += 1;
      run.ms = Math.round((run.ms + ms) * 100) / 100;
    } else close();
  });
  close();
  return { medianSecondMs: Math.round(middle * 100) / 100, bursts };
}
