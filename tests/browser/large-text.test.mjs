// Larger text and zoom leave nothing out of reach. The desktop window applies the desktop's text
// scale and its own zoom as one page zoom, so a scale of 2 is also the window at 200 %: the page
// gets the window's size divided by the scale, in whole CSS px as the engine lays it out. At each
// scale, in a small and a large window: nothing sticks out sideways, the header's parts do not
// overlap, every tab is on screen, the header shrinks or scrolls away, and the settings page's
// save button can be seen and pressed with its bar taking at most about a sixth of the height.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';
import { findOverflows, findOverlaps } from './helpers/fit-guard.mjs';
import { NAMED } from './helpers/long-texts.mjs';

const TABS = ['today', 'check', 'timer', 'read', 'settings'];
const SCALES = [1.25, 1.5, 2];
const WINDOWS = [[360, 480], [1024, 720]];
const HEADER_PARTS = '.header-logo, .header-title, .theme-btn, #subTitle, .cat-badge, #dateBadge';

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

// Runs in the page: what is out of reach at the current scroll position of the current tab.
function outOfReach() {
  const faults = [];
  const innerH = document.documentElement.clientHeight;
  const innerW = document.documentElement.clientWidth;
  const nav = document.getElementById('app-nav').getBoundingClientRect();
  for (const tab of document.querySelectorAll('.nav-btn')) {
    const r = tab.getBoundingClientRect();
    const inside = r.left >= Math.max(0, nav.left) - 0.5 && r.right <= Math.min(innerW, nav.right) + 0.5 &&
      r.top >= Math.max(0, nav.top) - 0.5 && r.bottom <= Math.min(innerH, nav.bottom) + 0.5;
    if (!inside) faults.push(`tab ${tab.textContent.trim()} at [${Math.round(r.left)}, ${Math.round(r.right)}] is not all on screen`);
  }
  // Scrolled to the end: a header still in view takes at most a quarter of the window.
  window.scrollTo(0, document.documentElement.scrollHeight);
  const header = document.getElementById('app-header').getBoundingClientRect();
  const shown = Math.max(0, Math.min(header.bottom, innerH) - Math.max(header.top, 0));
  if (shown > innerH / 4) faults.push(`the header keeps ${Math.round(shown)} of ${innerH} px at the page's end`);
  window.scrollTo(0, 0);
  return faults;
}

// Runs in the page, on the settings tab: the save button brought into view.
function saveButtonReach() {
  const faults = [];
  const innerH = document.documentElement.clientHeight;
  const save = document.getElementById('saveSettings');
  save.scrollIntoView({ block: 'center' });
  const r = save.getBoundingClientRect();
  const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (!save.contains(hit)) faults.push(`the save button's middle shows ${hit ? hit.localName + '.' + [...hit.classList].join('.') : 'nothing'}`);
  const bar = document.querySelector('.set-actions');
  if (['fixed', 'sticky'].includes(getComputedStyle(bar).position)) {
    const height = bar.getBoundingClientRect().height;
    if (height > innerH / 6 + 4) faults.push(`the pinned save bar is ${Math.round(height)} px of ${innerH}`);
  }
  return faults;
}

for (const [width, height] of WINDOWS) {
  for (const scale of SCALES) {
    test(`text scale ${scale} (${scale * 100} % zoom) in a ${width}×${height} window: every tab and the save button reachable, nothing overlaps`, async () => {
      const page = await session.openPage({
        width: Math.floor(width / scale),
        height: Math.floor(height / scale),
        storage: NAMED,
        contextOptions: { deviceScaleFactor: scale },
      });
      await page.waitForSelector('#themeBtns .theme-btn');
      const faults = [];
      for (const tab of TABS) {
        await openTab(page, tab);
        const found = [
          ...(await page.evaluate(findOverflows, { boxes: '.card, .wd-cell, #app-header' })),
          ...(await page.evaluate(findOverlaps, HEADER_PARTS)),
          ...(await page.evaluate(outOfReach)),
          ...(tab === 'settings' ? await page.evaluate(saveButtonReach) : []),
        ];
        for (const fault of found) faults.push(`${tab}: ${fault}`);
        if (tab === 'settings' || tab === 'today') {
          await page.screenshot({ path: screenshotPath(`large-text-${tab}-${width}x${height}-${scale * 100}`) });
        }
      }
      assert.deepEqual(faults, []);
      assert.deepEqual(page.errors.map(String), []);
    });
  }
}
