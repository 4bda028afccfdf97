// The window's viewport as a PNG under artifacts/screenshots/, for a person to look at.
import { mkdir, writeFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { evaluate } from './app.mjs';

export const SCREENSHOTS = fileURLToPath(new URL('../../../artifacts/screenshots', import.meta.url));

// WebKitWebDriver hands back the last painted frame, so a change made just before would be
// missing without waiting for two frames. Returns the PNG's bytes.
export async function saveScreenshot(driver, name) {
  await evaluate(driver, () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
  const png = Buffer.from(await driver.takeScreenshot(), 'base64');
  await mkdir(SCREENSHOTS, { recursive: true });
  await writeFile(`${SCREENSHOTS}/${name}`, png);
  return png;
}
