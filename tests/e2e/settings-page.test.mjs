// The settings page in the real window: edits saved with Save settings and a profile saved with
// Save profile are there again after a restart; a schedule row dragged with the real pointer
// (WebDriver actions) moves, and the Today view shows the new order once saved. Screenshots of the
// page and its pickers at 1024×720 and 360×480 go to artifacts/screenshots/.
import assert from 'node:assert/strict';

import { after, before, describe, test } from 'node:test';
import { By, Origin } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';
import { centred, typeInto } from './helpers/typing.mjs';
import { saveScreenshot } from './helpers/screenshot.mjs';


const screenshot = saveScreenshot;

// A known start: a named profile (so no welcome guide) and the preset plan.
async function startFresh(driver) {
  await evaluate(driver, () => {
    localStorage.clear();
    localStorage.setItem('qingribu_profile_v1', JSON.stringify({ name: '小明' }));
  });
  await driver.navigate().refresh();
  await waitFor(async () => evaluate(driver, () => document.querySelectorAll('#todaySchedule .slot').length === 12), {
    what: 'the Today view with the preset plan',
  });
}

async function openSettings(driver) {
  await driver.findElement(By.css('.nav-btn[data-tab="settings"]')).click();
  await waitFor(async () => evaluate(driver, () => document.querySelectorAll('#setSchedule .sched-row').length > 0), {
    what: 'the schedule editor',
  });
}

const stored = (driver, key) => evaluate(driver, (k) => JSON.parse(localStorage.getItem(k)), key);
const contents = (driver) => evaluate(driver, () => [...document.querySelectorAll('#setSchedule .s-content')].map((f) => f.value));

describe('the settings page in the real host', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await startFresh(app.driver);
  });
  after(async () => {
    await app?.close();
  });

  test('an edit saved with Save settings and a profile saved with Save profile survive a restart', async () => {
    let { driver } = app;
    await openSettings(driver);
    await typeInto(driver, '#setTasks [data-tfield="name"]', '暑假作业 <e2e> & "更多"');
    await typeInto(driver, '[data-pf="stage"]', '三年级');
    await (await centred(driver, '#saveProfile')).click();
    assert.equal(await driver.findElement(By.id('saveProfile')).getText(), '✅ 已保存');
    await (await centred(driver, '#saveSettings')).click();
    assert.equal(await driver.findElement(By.id('saveSettings')).getText(), '✅ 已保存');
    assert.equal((await stored(driver, 'qingribu_tasks_v1'))[0].name, '暑假作业 <e2e> & "更多"');
    await waitFor(async () => (await driver.findElement(By.id('saveSettings')).getText()) === '💾 保存设置', {
      what: 'the save label to return',
    });

    await app.restart();
    driver = app.driver;
    await openSettings(driver);
    assert.equal(await driver.findElement(By.css('#setTasks [data-tfield="name"]')).getAttribute('value'), '暑假作业 <e2e> & "更多"');
    assert.equal(await driver.findElement(By.css('[data-pf="stage"]')).getAttribute('value'), '三年级');
    assert.deepEqual(await stored(driver, 'qingribu_profile_v1'), { name: '小明', gender: '', birthday: '', stage: '三年级', startDate: '' });
    // The text itself: WebDriver's visible-text rules may skip a name in a box that can cut it short.
    assert.match(await evaluate(driver, () => document.getElementById('subTitle').textContent), /小明 · 三年级/);
  });

  test('a row dragged with the real pointer moves, and the Today view follows after saving', async () => {
    const { driver } = app;
    await openSettings(driver);
    const before = await contents(driver);
    const handle = await centred(driver, '#setSchedule .sched-row:nth-child(2) .drag');
    const target = await driver.findElement(By.css('#setSchedule .sched-row:nth-child(4)'));
    const { height } = await target.getRect();
    // Past the 5 px threshold first, then over the lower half of the fourth row.
    await driver
      .actions({ async: true })
      .move({ origin: handle })
      .press()
      .move({ origin: Origin.POINTER, x: 0, y: 3, duration: 50 })
      .move({ origin: Origin.POINTER, x: 0, y: 3, duration: 50 })
      .move({ origin: target, x: 0, y: Math.round(height / 4), duration: 300 })
      .release()
      .perform();
    const after = await waitFor(async () => {
      const now = await contents(driver);
      return now[3] === before[1] && now;
    }, { what: 'the dragged row after the fourth' });
    assert.deepEqual(after.slice(0, 4), [before[0], before[2], before[3], before[1]]);
    assert.equal(await evaluate(driver, () => document.querySelectorAll('#setSchedule .dragging').length), 0);

    await (await centred(driver, '#saveSettings')).click();
    await driver.findElement(By.css('.nav-btn[data-tab="today"]')).click();
    const today = await evaluate(driver, () => [...document.querySelectorAll('#todaySchedule .slot .txt')].map((s) => s.textContent));
    assert.ok(today[3].endsWith(before[1]), `the Today view's fourth row is ${today[3]}`);
    assert.deepEqual((await stored(driver, 'qingribu_schedule_v1')).map((e) => e.content).slice(0, 4), after.slice(0, 4));
  });

  test('screenshots of the page and its pickers at 1024×720 and 360×480', async () => {
    const { driver } = app;
    for (const [width, height] of [[1024, 720], [360, 480]]) {
      await driver.manage().window().setRect({ width, height });
      await waitFor(async () => (await evaluate(driver, () => innerWidth)) === width, { what: `a ${width} px wide window` });
      await openSettings(driver);
      await evaluate(driver, () => window.scrollTo(0, 0));
      await screenshot(driver, `host-settings-${width}x${height}.png`);
      const size = `${width}x${height}`;
      const pickers = [
        ['icon', '#setSchedule .sched-row:nth-child(3) .icon-pick', 'iconFloat'],
        ['day', '#setSchedule .sched-row:nth-child(3) .day-pick-btn', 'dayFloat'],
        ['time-range', '#setSchedule .sched-row:nth-child(3) .s-time', 'timePickFloat'],
        ['alarm-time', '#setAlarms .alarm-row:nth-child(2) .alarm-time', 'alarmTimeFloat'],
        ['repeat', '#setAlarms .alarm-row:nth-child(2) .alarm-repeat-btn', 'alarmRepeatFloat'],
      ];
      for (const [name, selector, panel] of pickers) {
        const anchor = await centred(driver, selector);
        // A click moves the pointer there first: hovering opens the icon picker and the click
        // would close it again; the repeat picker opens on hover only.
        if (name === 'icon' || name === 'repeat') await driver.actions({ async: true }).move({ origin: anchor }).perform();
        else await anchor.click();
        await waitFor(async () => evaluate(driver, (id) => document.getElementById(id).classList.contains('show'), panel), {
          what: `the ${name} picker`,
        });
        const box = await evaluate(driver, (id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: innerWidth, height: innerHeight };
        }, panel);
        assert.ok(box.left >= 8 && box.top >= 8 && box.right <= box.width - 8 && box.bottom <= box.height - 8,
          `${name} picker inside the window at ${size}: ${JSON.stringify(box)}`);
        await screenshot(driver, `host-settings-${name}-picker-${size}.png`);
        // Out of the way of the next one (a click could land on one of its options).
        await evaluate(driver, (id) => document.getElementById(id).classList.remove('show'), panel);
      }
    }
    await driver.manage().window().setRect({ width: 1024, height: 720 });
  });
});
