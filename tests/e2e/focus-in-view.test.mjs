// In the real window too, a control that gets focus by Tab is scrolled out from under the pinned
// header, the bottom tab bar and the settings page's save bar: the desktop engine keeps the
// scroll padding the page measures.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';
import { coveredFocus } from '../browser/helpers/focus-cover.mjs';

// Runs in the page: resolves once the page's scroll position has stayed put for a few frames
// (the engine scrolls focus into view smoothly).
function scrollSettled() {
  return new Promise((resolve) => {
    let last = -1;
    let still = 0;
    const check = () => {
      still = scrollY === last ? still + 1 : 0;
      last = scrollY;
      if (still >= 3) resolve();
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
}

let app;
before(async () => { app = await launchApp({ profile: { name: '小明' } }); });
after(() => app?.close());

test('360×640: no control of any tab takes focus under a bar', async () => {
  const { driver } = app;
  await driver.manage().window().setRect({ width: 360, height: 640 });
  await waitFor(async () => (await evaluate(driver, () => innerWidth)) === 360, { what: 'a 360 px wide window' });
  const faults = [];
  let reached = 0;
  for (const tab of ['today', 'check', 'timer', 'read', 'settings']) {
    await driver.findElement(By.css(`.nav-btn[data-tab="${tab}"]`)).click();
    await evaluate(driver, (id) => { window.scrollTo(0, 0); document.getElementById(id).focus(); }, `nav-${tab}`);
    for (let step = 0; step < 600; step += 1) {
      await driver.actions().sendKeys(Key.TAB).perform();
      await evaluate(driver, scrollSettled);
      const at = await evaluate(driver, coveredFocus, `tab-${tab}`);
      if (at === null) break;
      reached += 1;
      if (at.covers.length > 0) faults.push(`${tab}: ${at.label} under ${at.covers.join(', ')}`);
    }
  }
  assert.ok(reached > 30, `Tab reached ${reached} controls`);
  assert.deepEqual(faults, []);
});
