// axe-core's WCAG 2.0/2.1/2.2 A and AA rules over every view a user meets: each tab in each theme
// (the side rail at 1024×720 and the bottom bar at 360×640), the welcome guide's steps, the feature
// tour, and each settings picker open. Any violation fails, listed with its element.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, startBrowserSession } from './helpers/browser-session.mjs';
import { axeViolations } from './helpers/axe.mjs';
import { NAMED } from './helpers/long-texts.mjs';

const THEMES = ['warm', 'cool', 'hi'];
const TABS = ['today', 'check', 'timer', 'read', 'settings'];
// Saturday 2026-12-19, 09:00: some reminders have passed, the week strip has future days.
const SATURDAY_9AM = new Date(2026, 11, 19, 9, 0, 0);

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

// Transitions are switched off by the page under reduced motion, so colours are measured settled.
async function openThemed(theme, { width = 1024, height = 720, named = true } = {}) {
  const storage = { undefined: JSON.stringify(theme), ...(named ? NAMED : {}) };
  const page = await session.openPage({ width, height, storage, contextOptions: { reducedMotion: 'reduce' } });
  await page.clock.install({ time: SATURDAY_9AM });
  await page.reload();
  await page.waitForSelector('#themeBtns .theme-btn');
  return page;
}

const PICKERS = [
  ['icon picker', '#setSchedule .sched-row:first-child .icon-pick', '#iconFloat.show'],
  ['day picker', '#setSchedule .sched-row:first-child .day-pick-btn', '#dayFloat.show'],
  ['repeat picker', '#setAlarms .alarm-row:first-child .alarm-repeat-btn', '#alarmRepeatFloat.show'],
  ['time-range picker', '#setSchedule .sched-row:first-child .s-time', '#timePickFloat.show'],
  ['reminder time picker', '#setAlarms .alarm-row:first-child .alarm-time', '#alarmTimeFloat.show'],
];

describe('axe-core finds no WCAG A/AA violation', () => {
  for (const theme of THEMES) {
    test(`${theme} theme: every tab, side rail and bottom bar`, async () => {
      const found = [];
      for (const [width, height] of [[1024, 720], [360, 640]]) {
        const page = await openThemed(theme, { width, height });
        for (const tab of TABS) {
          await openTab(page, tab);
          found.push(...(await axeViolations(page, `${theme} ${width}×${height} ${tab}`)));
        }
        assert.deepEqual(page.errors.map(String), []);
      }
      assert.deepEqual(found, []);
    });

    test(`${theme} theme: the guide's steps, the tour and each picker open`, async () => {
      const found = [];
      const guide = await openThemed(theme, { named: false });
      for (const step of [1, 2, 3]) {
        await guide.waitForSelector(`.guide-step[data-step="${step}"].active`);
        found.push(...(await axeViolations(guide, `${theme} guide step ${step}`)));
        if (step < 3) await guide.click(`.guide-step[data-step="${step}"] [data-guide-next]`);
      }
      await guide.click('[data-demo="sample"]');
      await guide.click('[data-guide-finish-demo]');
      await guide.waitForSelector('.guide-step[data-step="4"].active');
      found.push(...(await axeViolations(guide, `${theme} guide step 4`)));
      await guide.click('[data-guide-finish]');
      await guide.waitForSelector('#tourOverlay.show');
      found.push(...(await axeViolations(guide, `${theme} tour first stop`)));
      await guide.click('#tourNext');
      found.push(...(await axeViolations(guide, `${theme} tour second stop`)));

      const page = await openThemed(theme);
      await page.click('.nav-btn[data-tab="settings"]');
      for (const [name, opener, panel] of PICKERS) {
        await page.focus(opener);
        await page.keyboard.press('Enter');
        await page.waitForSelector(panel);
        found.push(...(await axeViolations(page, `${theme} ${name}`)));
        await page.keyboard.press('Escape');
        await page.waitForSelector(panel, { state: 'hidden' });
      }
      assert.deepEqual(found, []);
    });
  }
});
