// A few mark-up payloads typed with the real keyboard into the profile name, a schedule row and a
// task name in the real window, where an injected image's error handler or script would run: none
// runs, nothing is injected, and the text shows and is stored as typed, after a restart too.
import assert from 'node:assert/strict';

import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';

const PAYLOADS = [
  '<img src=x onerror="window.__pwned=1">',
  '"><img src=x onerror=window.__pwned=1>',
  "' onfocus='window.__pwned=1' autofocus x='",
  '</span></div><svg onload=window.__pwned=1>',
  '<iframe src="javascript:parent.__pwned=1"></iframe>',
];
const FIELDS = ['#pfName', '#setSchedule .s-content', '#setTasks [data-tfield="name"]'];

// Scrolls the element to the middle of the window, clear of the fixed header, and returns it.
async function centred(driver, selector) {
  await evaluate(driver, (s) => document.querySelector(s).scrollIntoView({ block: 'center' }), selector);
  return driver.findElement(By.css(selector));
}

async function typeInto(driver, selector, text) {
  const field = await centred(driver, selector);
  await field.clear();
  await field.sendKeys(text);
}

// Whatever injected mark-up could have left or done in the page.
const injected = (driver) =>
  evaluate(driver, () => ({
    flag: window.__pwned ?? null,
    elements: document.querySelectorAll('img[src="x"], iframe, script, svg[onload], [onerror], [onfocus], [onload]').length,
  }));

const shown = (driver) =>
  evaluate(driver, () => ({
    name: document.querySelector('#subTitle .sub-name')?.textContent ?? null,
    schedule: document.getElementById('todaySchedule').textContent,
    tasks: document.getElementById('todayTasks').textContent,
    stored: {
      name: JSON.parse(localStorage.getItem('qingribu_profile_v1')).name,
      content: JSON.parse(localStorage.getItem('qingribu_schedule_v1'))[0].content,
      task: JSON.parse(localStorage.getItem('qingribu_tasks_v1'))[0].name,
    },
  }));

describe('hostile text in the real window', () => {
  let app;
  before(async () => {
    app = await launchApp({ profile: { name: '小明' } });
  });
  after(async () => {
    await app?.close();
  });

  test('typed payloads: nothing runs or is injected, shown and stored as typed, after a restart too', async () => {
    const { driver } = app;
    // The page's own script tag is there before anything is typed.
    const clean = await injected(driver);
    assert.equal(clean.flag, null);
    for (const payload of PAYLOADS) {
      await driver.findElement(By.css('.nav-btn[data-tab="settings"]')).click();
      await waitFor(async () => evaluate(driver, () => document.querySelectorAll('#setSchedule .sched-row').length > 0), {
        what: 'the schedule editor',
      });
      for (const selector of FIELDS) await typeInto(driver, selector, payload);
      await (await centred(driver, '#saveProfile')).click();
      await (await centred(driver, '#saveSettings')).click();
      await driver.findElement(By.css('.nav-btn[data-tab="today"]')).click();
      // Give a failed image load, a frame or a focus handler time to fire.
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual(await injected(driver), clean, payload);
      const view = await shown(driver);
      assert.equal(view.name, payload);
      assert.ok(view.schedule.includes(payload), 'the Today view shows the schedule text');
      assert.ok(view.tasks.includes(payload), 'the Today view shows the task name');
      assert.deepEqual(view.stored, { name: payload, content: payload, task: payload });
    }
    await app.restart();
    const last = PAYLOADS.at(-1);
    await waitFor(async () => (await shown(app.driver)).name === last, { what: 'the page after the restart' });
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await injected(app.driver), clean);
    assert.deepEqual((await shown(app.driver)).stored, { name: last, content: last, task: last });
  });
});
