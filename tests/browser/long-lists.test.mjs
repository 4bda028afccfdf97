// Lists that grow with the records, on three years of them: every row is laid out and painted,
// the rows far out of sight too (a screen reader reads them from the same layout), and printing
// draws every row.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, startBrowserSession } from './helpers/browser-session.mjs';
import { largeRecords, storageEntries, TODAY } from '../../bench/lib/large-data.mjs';

const LISTS = [
  { tab: 'today', rows: '#todaySchedule .slot' },
  { tab: 'today', rows: '#todayAlarms .alarm-item' },
  { tab: 'check', rows: '#tab-check .milestone' },
  { tab: 'read', rows: '#readingNow .rn-item' },
  { tab: 'read', rows: '#readingDone .done-card' },
  { tab: 'read', rows: '#readLogList .read-log-item' },
];

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

async function openOnRecords(width, height) {
  const page = await session.openPage({ width, height, storage: Object.fromEntries(storageEntries(largeRecords())) });
  await page.clock.install({ time: TODAY });
  await page.reload();
  await page.waitForSelector('#themeBtns .theme-btn');
  return page;
}

// For each row: whether the engine skips drawing it, and its height as laid out now.
const rowsOf = (page, selector) => page.$$eval(selector, (rows) => rows.map((row) => ({
  skipped: !row.firstElementChild.checkVisibility({ contentVisibilityAuto: true }),
  height: row.getBoundingClientRect().height,
})));

for (const [width, height] of [[1024, 720], [360, 480]]) {
  describe(`long lists at ${width}×${height}`, () => {
    // A row the engine skips drawing is one whose text the desktop's accessibility tree leaves
    // out: every row is laid out, in sight or far below it.
    test('no row is skipped, in sight or far out of it', async () => {
      const page = await openOnRecords(width, height);
      for (const { tab, rows } of LISTS) {
        await openTab(page, tab);
        await page.waitForTimeout(100); // a list drawn in two gets its rows after the first frame
        const found = await rowsOf(page, rows);
        assert.ok(found.length > 0, `${rows}: rows drawn`);
        const skipped = found.filter((row) => row.skipped).length;
        assert.equal(skipped, 0, `${rows}: ${skipped} of ${found.length} rows skipped`);
      }
    });

    test('printing draws every row', async () => {
      const page = await openOnRecords(width, height);
      await page.emulateMedia({ media: 'print' });
      for (const { tab, rows } of LISTS) {
        await openTab(page, tab);
        await page.waitForTimeout(100);
        const skipped = (await rowsOf(page, rows)).filter((row) => row.skipped).length;
        assert.equal(skipped, 0, `${rows}: ${skipped} rows skipped in print`);
      }
    });
  });
}
