// Typing with the real keyboard into fields that may lie below the fold or under the fixed header.
import { By } from 'selenium-webdriver';
import { evaluate } from './app.mjs';

/** Scrolls the element to the middle of the window, clear of the fixed header, and returns it. */
export async function centred(driver, selector) {
  await evaluate(driver, (s) => document.querySelector(s).scrollIntoView({ block: 'center' }), selector);
  return driver.findElement(By.css(selector));
}

/** Replaces the field's text with `text`, typed key by key. */
export async function typeInto(driver, selector, text) {
  const field = await centred(driver, selector);
  await field.clear();
  await field.sendKeys(text);
}
