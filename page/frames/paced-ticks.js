// Once-a-second work kept to what a hidden window needs: seen, `tick` runs every `everyMs`; while
// the page is hidden it runs only at the start of each minute (`hidden: 'minute'`: reminders are
// due by the minute) or not at all (`hidden: 'never'`: a display nobody sees). On being shown it
// runs at once and goes back to its pace. A hidden window left running for hours then wakes the
// machine once a minute instead of every second.
import { nowMs } from '../foundation/clock.js';

const MINUTE_MS = 60000;
// Just past the minute's start, so the tick sees the new minute.
const PAST_MINUTE_MS = 20;

export function startPacedTicks(tick, { everyMs = 1000, hidden = 'minute', doc = document } = {}) {
  let interval = null;
  let timeout = null;
  const halt = () => {
    clearInterval(interval);
    clearTimeout(timeout);
    interval = null;
    timeout = null;
  };
  // Computed again after every tick: a timer that fired a little early, or a clock that was set,
  // only moves the next wake-up.
  const wakeNextMinute = () => {
    timeout = setTimeout(() => {
      tick();
      wakeNextMinute();
    }, MINUTE_MS - (nowMs() % MINUTE_MS) + PAST_MINUTE_MS);
  };
  const pace = () => {
    halt();
    if (!doc.hidden) interval = setInterval(tick, everyMs);
    else if (hidden === 'minute') wakeNextMinute();
  };
  const onVisibility = () => {
    if (!doc.hidden) tick();
    pace();
  };
  doc.addEventListener('visibilitychange', onVisibility);
  pace();
  return {
    stop() {
      halt();
      doc.removeEventListener('visibilitychange', onVisibility);
    },
  };
}
