// When sync runs: once soon after a burst of changes (never pushed further off by more changes),
// sooner when the folder changed, every minute, and never once stopped; after failures, again
// soon at first, then never more than once a minute; a refused password pauses it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AFTER_CHANGE_MS, AFTER_FOLDER_MS, FALLBACK_MS, RETRY_MS, syncTiming } from '../../page/sync/sync-timing.js';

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

const failed = (code) => ({ fatal: { code, file: null } });

test('after a failed run it is tried again soon, then never more often than once a minute, whatever asks', () => {
  const timers = fakeTimers();
  const at = [];
  let outcome = failed('offline');
  const timing = syncTiming(() => {
    at.push(timers.now());
    timing.report(outcome);
  }, timers);
  timing.start();
  timers.advance(RETRY_MS[0] + RETRY_MS[1]);
  assert.deepEqual(at, [0, RETRY_MS[0], RETRY_MS[0] + RETRY_MS[1]], 'the first two retries come sooner than the minute');
  // Three failures in a row: changes, a folder change (the network back, the page shown) and the
  // minute's check all wait until a minute after the last run.
  const third = at.at(-1);
  for (let i = 0; i < 20; i += 1) {
    timing.changed();
    timing.folderChanged();
    timers.advance(5000);
  }
  timers.advance(FALLBACK_MS * 5);
  const gaps = at.slice(3).map((when, index) => when - at[index + 2]);
  assert.ok(at.length > 4, 'it keeps trying');
  assert.ok(gaps.every((gap) => gap >= FALLBACK_MS), `gaps after the third failure: ${gaps}`);
  assert.ok(at[3] - third === FALLBACK_MS);
  // A good run ends the back-off: a change runs within its usual delay again.
  outcome = { fatal: null };
  timers.advance(FALLBACK_MS);
  const good = at.length;
  timing.changed();
  timers.advance(AFTER_CHANGE_MS);
  assert.equal(at.length, good + 1);
  timing.stop();
});

test('a refused password pauses every run until the credentials change', () => {
  const timers = fakeTimers();
  let runs = 0;
  const timing = syncTiming(() => (runs += 1), timers);
  timing.start();
  timers.advance(0);
  timing.report(failed('unauthorized'));
  assert.equal(timing.paused(), true);
  timing.changed();
  timing.folderChanged();
  timers.advance(FALLBACK_MS * 10);
  assert.equal(runs, 1, 'nothing runs while paused');
  timing.resume();
  timers.advance(0);
  assert.equal(runs, 2, 'changed credentials run at once');
  timing.report({ fatal: null });
  assert.equal(timing.paused(), false);
  timing.stop();
});
