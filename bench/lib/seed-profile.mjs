// Writes records into a fresh app profile, as the page would have stored them, so the release
// build can then start on it. The test build stores them through WebDriver: local storage is the
// engine's own database, written only by the engine.
import { mkdirSync, rmSync } from 'node:fs';
import { APP_URL, evaluate, replaceStorage } from '../../tests/e2e/helpers/app.mjs';
import { waitFor } from '../../tests/e2e/helpers/session.mjs';
import { createSession, startWebDriver } from '../../tests/e2e/helpers/webdriver.mjs';

const pageReady = async (driver) =>
  (await driver.executeScript('return document.readyState')) === 'complete' && (await driver.getCurrentUrl()) === APP_URL;

// Local storage holds exactly `entries` ([[key, text], …]); the page is loaded again, starts on
// them and paints its Today view.
export async function startOnRecords(driver, entries) {
  await replaceStorage(driver, entries);
  await driver.navigate().refresh();
  await waitFor(
    async () =>
      (await pageReady(driver)) &&
      (await driver.executeScript("return performance.getEntriesByName('qingribu:painted').length > 0")) === true,
    { timeoutMs: 60000, what: 'the page to start on the stored records and paint' },
  );
}

// Stores `entries` as the whole local storage of the profile whose data and
// cache live under `dataHome` and `cacheHome` (both emptied first), with the test build `binary`.
export async function seedProfile({ binary, dataHome, cacheHome, entries }) {
  for (const dir of [dataHome, cacheHome]) {
    rmSync(dir, { recursive: true, force: true });
    mkdirSync(dir, { recursive: true });
  }
  const saved = { XDG_DATA_HOME: process.env.XDG_DATA_HOME, XDG_CACHE_HOME: process.env.XDG_CACHE_HOME };
  // WebKitWebDriver passes its environment on to the app it starts.
  Object.assign(process.env, { XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: cacheHome });
  const webDriver = await startWebDriver();
  Object.assign(process.env, saved);
  try {
    const driver = await createSession(webDriver.url, binary, ['--automation']);
    await waitFor(() => pageReady(driver), { timeoutMs: 30000, what: `the seeding window to load ${APP_URL}` });
    await startOnRecords(driver, entries);
    const stored = await evaluate(driver, (keys) => keys.map((key) => localStorage.getItem(key)), entries.map(([key]) => key));
    const differ = entries.filter(([key, text], i) => stored[i] !== text).map(([key]) => key);
    if (differ.length) throw new Error(`the page changed the seeded records: ${differ.join(', ')}`);
    await driver.quit(); // closes the window as a user does, so the storage is written out
  } finally {
    await webDriver.stop();
  }
}
