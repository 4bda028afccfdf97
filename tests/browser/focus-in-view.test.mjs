// A focused control is never under the pinned bars: every control of every tab, reached by Tab
// as a keyboard user reaches it, in small windows where the sticky header, the bottom tab bar and
// the settings page's floating save bar take much of the height.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, startBrowserSession } from './helpers/browser-session.mjs';
import { NAMED } from './helpers/long-texts.mjs';

const TABS = ['today', 'check', 'timer', 'read', 'settings'];

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

// Runs in the page: the focused control and the pinned bars (not holding it) it is under, by how
// many px of its height; null once focus has left the panel.
function coveredFocus(panelId) {
  const focused = document.activeElement;
  if (!document.getElementById(panelId).contains(focused)) return null;
  const rect = focused.getBoundingClientRect();
  const label = `${focused.localName}${focused.id ? '#' + focused.id : ''} ${JSON.stringify((focused.getAttribute('aria-label') || focused.textContent || focused.value || '').trim().slice(0, 16))}`;
  const covers = [];
  for (const bar of [document.getElementById('app-header'), document.getElementById('app-nav'), document.querySelector('.set-actions')]) {
    if (!bar || bar.contains(focused)) continue;
    const style = getComputedStyle(bar);
    if (!['fixed', 'sticky'].includes(style.position) || bar.getClientRects().length === 0) continue;
    const b = bar.getBoundingClientRect();
    const across = Math.min(rect.right, b.right) - Math.max(rect.left, b.left);
    const down = Math.min(rect.bottom, b.bottom) - Math.max(rect.top, b.top);
    if (across > 0.5 && down > 0.5) covers.push(`${bar.id || bar.className} by ${Math.round(down)} of ${Math.round(rect.height)} px`);
  }
  return { label, covers };
}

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
