// A focused control is never under the pinned bars: every control of every tab, reached by Tab
// as a keyboard user reaches it, in small windows where the sticky header, the bottom tab bar and
// the settings page's floating save bar take much of the height.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, startBrowserSession } from './helpers/browser-session.mjs';
import { NAMED } from './helpers/long-texts.mjs';
import { coveredFocus } from './helpers/focus-cover.mjs';

const TABS = ['today', 'check', 'timer', 'read', 'settings'];

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

for (const [width, height] of [[360, 640], [360, 480]]) {
  test(`${width}×${height}: no control of any tab takes focus under the header, the tab bar or the save bar`, async () => {
    const page = await session.openPage({ width, height, storage: NAMED });
    await page.waitForSelector('#themeBtns .theme-btn');
    const faults = [];
    let reached = 0;
    for (const tab of TABS) {
      await openTab(page, tab);
      await page.focus(`#nav-${tab}`);
      // From the tab, Tab walks the panel's controls in order until focus leaves the panel.
      for (let step = 0; step < 600; step += 1) {
        await page.keyboard.press('Tab');
        const at = await page.evaluate(coveredFocus, `tab-${tab}`);
        if (at === null) break;
        reached += 1;
        if (at.covers.length > 0) faults.push(`${tab}: ${at.label} under ${at.covers.join(', ')}`);
      }
    }
    assert.ok(reached > 100, `Tab reached ${reached} controls`);
    assert.deepEqual(faults, []);
  });
}
