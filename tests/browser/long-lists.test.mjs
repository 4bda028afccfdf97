// Lists that grow with the records, on three years of them: a row far out of sight is skipped (not
// laid out or painted) until it comes near, a skipped row takes about the room it will take drawn,
// so the scroll bar does not jump as rows come into view, and printing draws every row.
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

// For each row: whether it is skipped, and its height as laid out now.
const rowsOf = (page, selector) => page.$$eval(selector, (rows) => rows.map((row) => ({
  skipped: !row.firstElementChild.checkVisibility({ contentVisibilityAuto: true }),
  height: row.getBoundingClientRect().height,
})));

for (const [width, height] of [[1024, 720], [360, 480]]) {
  describe(`long lists at ${width}×${height}`, () => {
    test('rows out of sight are skipped until scrolled near, and take about the room they take drawn', async () => {
      const page = await openOnRecords(width, height);
      for (const { tab, rows } of LISTS) {
        await openTab(page, tab);
        await page.waitForTimeout(100); // a list drawn in two gets its rows after the first frame
        const before = await rowsOf(page, rows);
        const lastIndex = before.length - 1;
        if (before.length > 20) assert.equal(before[lastIndex].skipped, true, `${rows}: the last of ${before.length} rows is skipped`);

        await page.$$eval(rows, (all) => all.at(-1).scrollIntoView({ block: 'center' }));
        await page.waitForTimeout(100);
        const after = await rowsOf(page, rows);
        assert.equal(after[lastIndex].skipped, false, `${rows}: the last row is drawn once in sight`);

        // The rows' room, skipped as they are now, against all of them drawn.
        const room = (list) => list.reduce((sum, row) => sum + row.height, 0);
        const estimated = room(after);
        await page.$$eval(rows, (all) => all.forEach((row) => { row.style.contentVisibility = 'visible'; }));
        const drawn = room(await rowsOf(page, rows));
        await page.$$eval(rows, (all) => all.forEach((row) => { row.style.contentVisibility = ''; }));
        assert.ok(Math.abs(drawn - estimated) <= drawn * 0.1, `${rows}: ${estimated} px with rows skipped, ${drawn} px drawn`);
        await page.evaluate(() => window.scrollTo(0, 0));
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
