// What the page changes each second with nothing touched, read from the engine's own invalidation
// trace: the header clock's text, and while the focus timer runs the timer's digits in the same
// frame. Nothing else is laid out again or repainted, on a new user's records or on three years.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, startBrowserSession } from './helpers/browser-session.mjs';
import { largeRecords, storageEntries, TODAY } from '../../bench/lib/large-data.mjs';

const NAMED = { qingribu_profile_v1: JSON.stringify({ name: '小明' }) };
const CATEGORIES = ['disabled-by-default-blink.invalidation', 'disabled-by-default-devtools.timeline.invalidationTracking'];
const TRACED_MS = 3200;
// Repaints further apart than this belong to different frames.
const FRAME_GAP_US = 100_000;

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

// Over TRACED_MS: the id of every element whose text the page wrote (a mutation observer in the
// page: a text node replaced or given new data), what the engine laid out again and why, each
// repainted item with its reason, and the repaints grouped into frames.
async function traceAtRest(page) {
  await page.evaluate(() => {
    window.__written = [];
    window.__writes = new MutationObserver((records) => {
      for (const r of records) window.__written.push((r.type === 'characterData' ? r.target.parentElement : r.target)?.id || `<${r.target.nodeName}>`);
    });
    window.__writes.observe(document, { subtree: true, childList: true, characterData: true });
  });
  await session.browser.startTracing(page, { categories: CATEGORIES });
  await page.waitForTimeout(TRACED_MS);
  const events = JSON.parse((await session.browser.stopTracing()).toString()).traceEvents;
  const written = await page.evaluate(() => {
    window.__writes.disconnect();
    return window.__written;
  });
  const layouts = events.filter((e) => e.name === 'LayoutInvalidationTracking').map((e) => e.args.data);
  const repaints = events.filter((e) => e.name === 'InvalidateDisplayItemClient').sort((a, b) => a.ts - b.ts);
  const frames = [];
  for (const event of repaints) {
    const last = frames.at(-1);
    if (last && event.ts - last.at(-1).ts < FRAME_GAP_US) last.push(event);
    else frames.push([event]);
  }
  return {
    written,
    relaidOut: [...new Set(layouts.map((data) => `${data.nodeName} (${data.reason})`))],
    repainted: [...new Set(repaints.map((e) => e.args.client))],
    frames: frames.map((frame) => frame.length),
  };
}

const CASES = [
  { what: 'Today', width: 1024, height: 720, texts: ['clock'] },
  { what: 'Today', width: 360, height: 480, texts: ['clock'] },
  { what: 'Today on three years of records', width: 1024, height: 720, texts: ['clock'], records: true },
  // The holiday calendar, the reading lines and the weekly bars are drawn once, not per tick.
  { what: 'the check-in calendar on three years of records', width: 1024, height: 720, texts: ['clock'], records: true, tab: 'check' },
  { what: 'the reading charts on three years of records', width: 1024, height: 720, texts: ['clock'], records: true, tab: 'read' },
  { what: 'the check-in calendar with its label shown', width: 360, height: 480, texts: ['clock'], records: true, tab: 'check', focusCell: true },
  { what: 'the focus timer running', width: 1024, height: 720, texts: ['clock', 'timerDisplay'], timer: true },
  { what: 'the focus timer running', width: 360, height: 480, texts: ['clock', 'timerDisplay'], timer: true },
];

test('each second only the clock, and the running timer\'s digits, are laid out and repainted, in one frame', async () => {
  for (const { what, width, height, texts, records, timer, tab, focusCell } of CASES) {
    const label = `${what} at ${width}×${height}`;
    const storage = records ? Object.fromEntries(storageEntries(largeRecords())) : NAMED;
    const page = await session.openPage({ width, height, storage });
    await page.clock.install({ time: TODAY });
    await page.reload();
    await page.waitForSelector('#clock');
    if (tab) await openTab(page, tab);
    if (focusCell) await page.focus('#calGrid .cal-cell[tabindex="0"]');
    if (timer) {
      await openTab(page, 'timer');
      await page.click('#timerStart');
    }
    // The entrance animations and any list drawn in two are over by then.
    await page.waitForTimeout(1500);
    const { written, relaidOut, repainted, frames } = await traceAtRest(page);

    assert.deepEqual([...new Set(written)].sort(), [...texts].sort(), `${label}: the texts written`);
    for (const text of texts) {
      assert.ok(written.filter((id) => id === text).length >= 3, `${label}: #${text} changes every second (${written})`);
    }
    // Only text is laid out again: a text node given new data, or replaced by a new one.
    for (const item of relaidOut) {
      assert.match(item, /^#text \((Text changed|Added to layout|Removed from layout)\)$/, `${label}: laid out again: ${relaidOut}`);
    }
    assert.deepEqual(repainted, ['LayoutText #text'], `${label}: what was repainted`);
    assert.ok(frames.length <= Math.ceil(TRACED_MS / 1000), `${label}: one frame a second at most (${frames})`);
    assert.ok(frames.every((items) => items <= texts.length), `${label}: each frame repaints only those texts (${frames})`);
    await page.close();
  }
});
