// When sync runs: once soon after a burst of changes (never pushed further off by more changes),
// sooner when the folder changed, every minute, and never once stopped.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AFTER_CHANGE_MS, AFTER_FOLDER_MS, FALLBACK_MS, syncTiming } from '../../page/sync/sync-timing.js';

function fakeTimers() {
  let now = 0;
  let next = 1;
  const waiting = new Map();
  const timers = {
    now: () => now,
    setTimeout: (run, ms) => (waiting.set(next, { run, at: now + ms }), next++),
    clearTimeout: (id) => waiting.delete(id),
    setInterval: (run, ms) => (waiting.set(next, { run, at: now + ms, every: ms }), next++),
    clearInterval: (id) => waiting.delete(id),
    advance(ms) {
      const end = now + ms;
      for (;;) {
        const due = [...waiting].filter(([, t]) => t.at <= end).sort(([, a], [, b]) => a.at - b.at)[0];
        if (!due) break;
        const [id, timer] = due;
        now = timer.at;
        if (timer.every) timer.at += timer.every;
        else waiting.delete(id);
        timer.run();
      }
      now = end;
    },
    pending: () => waiting.size,
  };
  return timers;
}

test('sync runs at start, within 2 s of a change, soon after the folder changed, and each minute', () => {
  const timers = fakeTimers();
  let runs = 0;
  const timing = syncTiming(() => (runs += 1), timers);
  timing.changed();
  timers.advance(FALLBACK_MS * 2);
  assert.equal(runs, 0, 'nothing runs before start');
  timing.start();
  timers.advance(0);
  assert.equal(runs, 1);
  assert.ok(AFTER_CHANGE_MS <= 2000);
  for (let i = 0; i < 10; i += 1) {
    timing.changed();
    timers.advance(AFTER_CHANGE_MS / 5);
  }
  assert.equal(runs, 3, 'a burst of changes runs once within the delay, and again for its rest');
  timing.changed();
  timing.folderChanged();
  timers.advance(AFTER_FOLDER_MS);
  assert.equal(runs, 4, 'a folder change runs sooner than a change waits');
  timers.advance(AFTER_CHANGE_MS);
  assert.equal(runs, 4, 'and the run waiting for the change was that one');
  const before = runs;
  timers.advance(FALLBACK_MS);
  assert.equal(runs, before + 1);
  timing.stop();
  timing.changed();
  timing.folderChanged();
  timers.advance(FALLBACK_MS * 3);
  assert.equal(runs, before + 1);
  assert.equal(timers.pending(), 0, 'stopped, no timer is left');
});
