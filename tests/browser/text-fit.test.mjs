// Every text fits its card: each tab, the header and the printed sheet at the start size, a wide
// window, the smallest window and a low landscape one, with the presets and with records full of
// long texts. The guard is generic (every rendered element and text run inside each card), so
// content that later views add is checked too. Screenshots go to artifacts/screenshots/fit-*.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';
import { findOverflows, findOverlaps } from './helpers/fit-guard.mjs';
import { LONG, NAMED } from './helpers/long-texts.mjs';

// Saturday 2026-12-19, 09:00: the week strip shows its widest dates (12.14 … 12.20), past days
// without a check-in ("未打卡"), ticked days and a future day.
const SATURDAY_9AM = new Date(2026, 11, 19, 9, 0, 0);
const TABS = ['today', 'check', 'timer', 'read', 'settings'];
const SIZES = [[1024, 720], [1280, 800], [360, 480], [640, 360]];

const FIXTURES = { presets: NAMED, long: LONG };

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

// zoom: the page zoomed as a browser or the desktop window zooms it (Ctrl+plus, the desktop's
// larger text): a layout viewport `zoom` times narrower, drawn at `zoom` device pixels per px.
async function openAt(width, height, storage, zoom = 1) {
  const page = await session.openPage({
    width: Math.round(width / zoom),
    height: Math.round(height / zoom),
    storage,
    contextOptions: { deviceScaleFactor: zoom },
  });
  await page.clock.install({ time: SATURDAY_9AM });
  await page.reload();
  await page.waitForSelector('#themeBtns .theme-btn');
  return page;
}

const SCREEN_BOXES = '.card, .wd-cell, #app-header';
const SHEET_BOXES = '#printModuleArea, .pm-table th, .pm-table td';

describe('every text fits its card', () => {
  for (const [fixture, storage] of Object.entries(FIXTURES)) {
    for (const [width, height] of SIZES) {
      const size = `${width}x${height}`;
      test(`${fixture} records at ${width}×${height}: every tab and the printed sheet`, async () => {
        const page = await openAt(width, height, storage);
        const faults = [];
        for (const tab of TABS) {
          await openTab(page, tab);
          for (const fault of await page.evaluate(findOverflows, { boxes: SCREEN_BOXES })) faults.push(`${tab}: ${fault}`);
          for (const fault of await page.evaluate(findOverlaps, '.wd-cell')) faults.push(`${tab}: ${fault}`);
          await page.screenshot({ path: screenshotPath(`fit-${fixture}-${tab}-${size}`), fullPage: true });
        }

        await page.evaluate(() => { window.print = () => {}; });
        await page.click('#printModuleBtn');
        await page.emulateMedia({ media: 'print' });
        for (const fault of await page.evaluate(findOverflows, { boxes: SHEET_BOXES })) faults.push(`sheet: ${fault}`);
        await page.screenshot({ path: screenshotPath(`fit-${fixture}-sheet-${size}`), fullPage: true });

        assert.deepEqual(faults, []);
        assert.deepEqual(page.errors.map(String), []);
      });
    }
  }
});

describe('every text fits its card with larger text', () => {
  for (const zoom of [1.25, 1.5]) {
    for (const [fixture, storage] of Object.entries(FIXTURES)) {
      for (const [width, height] of [[1024, 720], [360, 480]]) {
        const size = `${width}x${height}`;
        test(`${fixture} records at ${zoom * 100} % in a ${width}×${height} window: every tab`, async () => {
          const page = await openAt(width, height, storage, zoom);
          const faults = [];
          for (const tab of TABS) {
            await openTab(page, tab);
            for (const fault of await page.evaluate(findOverflows, { boxes: SCREEN_BOXES })) faults.push(`${tab}: ${fault}`);
            for (const fault of await page.evaluate(findOverlaps, '.wd-cell')) faults.push(`${tab}: ${fault}`);
            await page.screenshot({ path: screenshotPath(`fit-${fixture}-${tab}-${size}-${zoom * 100}`), fullPage: true });
          }
          assert.deepEqual(faults, []);
          assert.deepEqual(page.errors.map(String), []);
        });
      }
    }
  }
});

describe('week strip', () => {
  test('dates and labels stay inside their own day cells at every width from 360 to 1920', async () => {
    const page = await openAt(360, 800, LONG);
    await page.click('.nav-btn[data-tab="check"]');
    const widths = new Set([767, 768, 1023, 1024, 1279, 1280]);
    for (let width = 360; width <= 1920; width += 10) widths.add(width);
    const faults = [];
    for (const width of [...widths].sort((a, b) => a - b)) {
      await page.setViewportSize({ width, height: 800 });
      const found = [
        ...(await page.evaluate(findOverflows, { boxes: '.wd-cell', limit: 3 })),
        ...(await page.evaluate(findOverlaps, '.wd-cell')),
      ];
      for (const fault of found) faults.push(`${width}: ${fault}`);
    }
    assert.deepEqual(faults, []);
    const texts = await page.$$eval('.wd-cell', (cells) => cells.map((c) => [...c.children].map((e) => e.textContent)));
    assert.deepEqual(texts.map((cell) => cell[1]), ['12.14', '12.15', '12.16', '12.17', '12.18', '12.19', '12.20']);
    assert.deepEqual(texts.map((cell) => cell[3]), ['100%', '未打卡', '33%', '未打卡', '未打卡', '33%', '—']);
  });
});

describe('header with a long profile name', () => {
  const partsOf = (page) => page.evaluate(() => {
    const rect = (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, height: r.height };
    };
    const name = document.querySelector('#subTitle .sub-name');
    return {
      header: rect(document.getElementById('app-header')),
      parts: ['.header-logo', '.header-title', '.theme-btn', '#dateBadge'].flatMap((s) =>
        [...document.querySelectorAll(s)].map((el) => ({ selector: s, ...rect(el) }))),
      subtitle: name && name.offsetWidth > 0
        ? { lines: document.getElementById('subTitle').getClientRects().length, height: rect(name).height,
          cut: name.scrollWidth > name.clientWidth, shown: name.clientWidth }
        : null,
    };
  });

  for (const [width, height] of SIZES) {
    test(`${width}×${height}: brand, theme buttons and date badge stay in view; the name ends in an ellipsis`, async () => {
      const short = await partsOf(await openAt(width, height, NAMED));
      const long = await partsOf(await openAt(width, height, LONG));
      assert.equal(long.header.height, short.header.height, 'the header keeps its height');
      for (const part of long.parts) {
        const inside = part.left >= 0 && part.right <= width && part.top >= 0 && part.bottom <= height &&
          part.top >= long.header.top && part.bottom <= long.header.bottom;
        assert.ok(inside, `${part.selector} at [${part.left}, ${part.top}, ${part.right}, ${part.bottom}]`);
      }
      if (long.subtitle) {
        assert.equal(long.subtitle.cut, true, 'the name is cut');
        assert.ok(long.subtitle.shown >= 60, `some of the name is shown (${long.subtitle.shown} px)`);
        assert.ok(long.subtitle.height < 24, `the name keeps one line (${long.subtitle.height} px)`);
      } else {
        assert.ok(width < 1024 && height <= 500, 'only the compact header leaves the subtitle out');
      }
    });
  }
});
