// The real window under the desktop's larger text: the host zooms the page by the desktop's
// text-scaling factor, so a 360×480 window at 1.5 lays the page out in 240×320 px. There, as in
// Chromium, every tab is on screen, the settings page's save button can be seen and pressed, and
// nothing runs off sideways. The factor is the desktop's own setting, read from a key file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';
import { saveScreenshot } from './helpers/screenshot.mjs';

let app;
const saved = { GSETTINGS_BACKEND: process.env.GSETTINGS_BACKEND };
const keyFile = () => path.join(process.env.XDG_CONFIG_HOME, 'glib-2.0', 'settings', 'keyfile');
before(async () => {
  mkdirSync(path.dirname(keyFile()), { recursive: true });
  writeFileSync(keyFile(), '[org/gnome/desktop/interface]\ntext-scaling-factor=1.5\n');
  // WebKitWebDriver passes its environment on to the app it starts.
  process.env.GSETTINGS_BACKEND = 'keyfile';
  app = await launchApp({ profile: { name: '小明' } });
});
after(async () => {
  await app?.close();
  rmSync(keyFile(), { force: true });
  if (saved.GSETTINGS_BACKEND === undefined) delete process.env.GSETTINGS_BACKEND;
  else process.env.GSETTINGS_BACKEND = saved.GSETTINGS_BACKEND;
});

// Runs in the page: what is out of reach on the tab shown.
function outOfReach() {
  const faults = [];
  const width = document.documentElement.clientWidth;
  const height = document.documentElement.clientHeight;
  for (const tab of document.querySelectorAll('.nav-btn')) {
    const r = tab.getBoundingClientRect();
    if (r.left < -0.5 || r.right > width + 0.5 || r.top < -0.5 || r.bottom > height + 0.5) faults.push(`tab ${tab.textContent.trim()} is not all on screen`);
  }
  if (document.documentElement.scrollWidth > width) faults.push(`the page is ${document.documentElement.scrollWidth} px wide in ${width}`);
  return faults;
}

function saveButtonShown() {
  const save = document.getElementById('saveSettings');
  save.scrollIntoView({ block: 'center' });
  const r = save.getBoundingClientRect();
  const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return save.contains(hit) ? [] : [`the save button's middle shows ${hit?.className ?? 'nothing'}`];
}

test('text scale 1.5 in a 360×480 window: every tab, the save button, no sideways scroll', async () => {
  const { driver } = app;
  await driver.manage().window().setRect({ width: 360, height: 480 });
  await waitFor(async () => (await evaluate(driver, () => innerWidth)) === 240, { what: 'the page laid out 240 px wide' });
  const faults = [];
  for (const tab of ['today', 'check', 'timer', 'read', 'settings']) {
    await evaluate(driver, (t) => document.querySelector(`.nav-btn[data-tab="${t}"]`).click(), tab);
    for (const fault of await evaluate(driver, outOfReach)) faults.push(`${tab}: ${fault}`);
    await saveScreenshot(driver, `host-large-text-${tab}-360x480-150.png`);
  }
  for (const fault of await evaluate(driver, saveButtonShown)) faults.push(`settings: ${fault}`);
  await saveScreenshot(driver, 'host-large-text-settings-save-360x480-150.png');
  assert.deepEqual(faults, []);
});
