// Everything by keyboard alone: the navigation as a tab list, each settings picker (open, move,
// choose, Escape back to its button), schedule rows moved with Alt+↑/↓ on their handle, and the
// welcome guide and the tour holding focus while shown and giving it back when closed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowserSession } from './helpers/browser-session.mjs';
import { NAMED } from './helpers/long-texts.mjs';

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el === document.body ? 'body' : `${el.localName}${el.id ? '#' + el.id : ''}.${[...el.classList].join('.')}`;
});
const focusInside = (page, selector) => page.evaluate((s) => Boolean(document.querySelector(s)?.contains(document.activeElement)), selector);

async function openSettings() {
  const page = await session.openPage({ width: 1024, height: 720, storage: NAMED });
  await page.click('.nav-btn[data-tab="settings"]');
  return page;
}

test('the navigation is a tab list: arrows, Home and End open and focus a tab', async () => {
  const page = await session.openPage({ width: 1024, height: 720, storage: NAMED });
  await page.focus('#nav-today');
  const state = () => page.evaluate(() => ({
    selected: [...document.querySelectorAll('[role="tab"][aria-selected="true"]')].map((t) => t.id),
    tabbable: [...document.querySelectorAll('[role="tab"]')].filter((t) => t.tabIndex === 0).map((t) => t.id),
    // On screen and read out: the tab left keeps its boxes for a frame, with no height and hidden.
    shown: [...document.querySelectorAll('[role="tabpanel"]')]
      .filter((p) => p.offsetHeight > 0 && p.getAttribute('aria-hidden') !== 'true')
      .map((p) => p.getAttribute('aria-labelledby')),
    focused: document.activeElement.id,
  }));
  for (const [key, id] of [['ArrowDown', 'nav-check'], ['ArrowRight', 'nav-timer'], ['End', 'nav-settings'],
    ['ArrowRight', 'nav-today'], ['ArrowLeft', 'nav-settings'], ['Home', 'nav-today'], ['ArrowUp', 'nav-settings']]) {
    await page.keyboard.press(key);
    assert.deepEqual(await state(), { selected: [id], tabbable: [id], shown: [id], focused: id }, key);
  }
});

describe('pickers by keyboard', () => {
  const CHOICE = [
    ['icon', '#setSchedule .sched-row[data-idx="0"] .icon-pick', '#iconFloat', '.icon-opt'],
    ['day', '#setSchedule .sched-row[data-idx="0"] .day-pick-btn', '#dayFloat', '.day-opt'],
    ['repeat', '#setAlarms .alarm-row[data-idx="0"] .alarm-repeat-btn', '#alarmRepeatFloat', '.alarm-repeat-opt'],
  ];
  for (const [name, opener, panel, option] of CHOICE) {
    test(`${name} picker: Enter opens on the current option, arrows move, Escape returns; Space, → and Enter choose`, async () => {
      const page = await openSettings();
      await page.focus(opener);
      await page.keyboard.press('Enter');
      await page.waitForSelector(`${panel}.show`);
      const options = await page.$$eval(`${panel} ${option}`, (all) => all.map((o) => o.textContent));
      const at = () => page.evaluate(([p, o]) => [...document.querySelectorAll(`${p} ${o}`)].indexOf(document.activeElement), [panel, option]);
      const start = await at();
      assert.ok(start >= 0, 'focus is on an option');
      await page.keyboard.press('ArrowRight');
      assert.equal(await at(), (start + 1) % options.length);
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      assert.equal(await at(), (start - 1 + options.length) % options.length);
      await page.keyboard.press('Escape');
      await page.waitForSelector(`${panel}.show`, { state: 'hidden' });
      assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), opener), true);

      const before = await page.getAttribute(opener, 'aria-label');
      await page.keyboard.press(' ');
      await page.waitForSelector(`${panel}.show`);
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Enter');
      await page.waitForSelector(`${panel}.show`, { state: 'hidden' });
      assert.notEqual(await page.getAttribute(opener, 'aria-label'), before, 'the choice reached the row');
      assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), opener), true);
    });
  }

  const TIME = [
    ['time-range', '#setSchedule .s-time[data-idx="0"]', '#timePickFloat', '.tp-start', '.tp-end'],
    ['reminder time', '#setAlarms .alarm-row[data-idx="0"] .alarm-time', '#alarmTimeFloat', '.at-time', '.at-time'],
  ];
  for (const [name, field, panel, first, last] of TIME) {
    test(`${name} picker: Enter opens with focus in it, Escape returns, Enter confirms`, async () => {
      const page = await openSettings();
      await page.focus(field);
      await page.keyboard.press('Enter');
      await page.waitForSelector(`${panel}.show`);
      assert.equal(await page.evaluate((s) => document.activeElement.matches(s), `${panel} ${first}`), true);
      await page.keyboard.press('Escape');
      await page.waitForSelector(`${panel}.show`, { state: 'hidden' });
      assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), field), true);

      await page.keyboard.press('Enter');
      await page.waitForSelector(`${panel}.show`);
      await page.fill(`${panel} ${last}`, '23:45');
      await page.focus(`${panel} ${last}`);
      await page.keyboard.press('Enter');
      await page.waitForSelector(`${panel}.show`, { state: 'hidden' });
      assert.match(await page.inputValue(field), /23:45$/);
      assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), field), true);
    });

    test(`${name} picker: confirming with its "确定" button by keyboard gives focus back to the field`, async () => {
      const page = await openSettings();
      for (const key of ['Enter', ' ']) {
        await page.focus(field);
        await page.keyboard.press('Enter');
        await page.waitForSelector(`${panel}.show`);
        await page.fill(`${panel} ${last}`, key === 'Enter' ? '22:10' : '22:20');
        await page.focus(`${panel} button`);
        await page.keyboard.press(key);
        await page.waitForSelector(`${panel}.show`, { state: 'hidden' });
        assert.match(await page.inputValue(field), key === 'Enter' ? /22:10$/ : /22:20$/);
        assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), field), true, `after ${JSON.stringify(key)}`);
      }
    });
  }
});

test('the focus timer: a button that gives way hands focus to the one in its place', async () => {
  const page = await session.openPage({ width: 1024, height: 720, storage: NAMED });
  await page.clock.install();
  await page.reload();
  await page.click('.nav-btn[data-tab="timer"]');
  await page.focus('#timerStart');
  await page.keyboard.press('Enter');
  assert.equal(await focused(page), 'button#timerPause.secondary', 'after start');
  await page.keyboard.press(' ');
  assert.equal(await focused(page), 'button#timerStart.', 'after pause');
  // The period ends while Pause has focus: Start takes it back once the alert is closed.
  await page.keyboard.press('Enter');
  page.once('dialog', (dialog) => dialog.accept());
  await page.clock.runFor(25 * 60 * 1000 + 2000);
  await page.waitForFunction(() => !document.getElementById('timerStart').disabled);
  assert.equal(await focused(page), 'button#timerStart.', 'after the period ended');
  // The next Tab goes on from there, not from the top of the page.
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'button#timerReset.secondary');
});

test('schedule rows move with Alt+↑/↓ on their handle; the handle keeps focus and the place is announced', async () => {
  const page = await openSettings();
  const contents = () => page.$$eval('#setSchedule .s-content', (all) => all.map((i) => i.value));
  const start = await contents();
  await page.focus('#setSchedule .sched-row:nth-child(1) .drag');
  await page.keyboard.press('Alt+ArrowUp'); // already first: nothing moves
  assert.deepEqual(await contents(), start);
  await page.keyboard.press('Alt+ArrowDown');
  await page.keyboard.press('Alt+ArrowDown');
  assert.deepEqual(await contents(), [start[1], start[2], start[0], ...start.slice(3)]);
  assert.equal(await page.evaluate(() => [...document.querySelectorAll('#setSchedule .drag')].indexOf(document.activeElement)), 2);
  assert.equal(await page.textContent('#liveAnnouncer'), `已移到第 3 项，共 ${start.length} 项`);
  await page.keyboard.press('Alt+ArrowUp');
  assert.deepEqual(await contents(), [start[1], start[0], ...start.slice(2)]);
  // The draft took the order: the settings page drawn again shows it.
  await page.click('.nav-btn[data-tab="today"]');
  await page.click('.nav-btn[data-tab="settings"]');
  assert.deepEqual(await contents(), [start[1], start[0], ...start.slice(2)]);
});

describe('the guide and the tour hold focus', () => {
  test('Tab stays inside the open guide; Enter never reaches a Today bell behind it; closing frees the page', async () => {
    const page = await session.openPage({ width: 1024, height: 720 });
    await page.waitForSelector('#guideOverlay.show');
    assert.equal(await focusInside(page, '#guideOverlay'), true, 'focus moved in');
    for (let i = 0; i < 8; i += 1) {
      await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
      assert.equal(await focusInside(page, '#guideOverlay'), true, `after key ${i}: ${await focused(page)}`);
    }
    // Not even a script's focus() reaches a bell behind it: the page behind is inert, so Enter
    // goes to the guide's own control and no reminder is stored.
    const alarmsBefore = await page.evaluate(() => localStorage.getItem('qingribu_alarms_v1'));
    await page.evaluate(() => document.querySelector('#todaySchedule .add-alarm-btn').focus());
    assert.equal(await focusInside(page, '#guideOverlay'), true);
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => localStorage.getItem('qingribu_alarms_v1')), alarmsBefore);
    assert.equal(await focusInside(page, '#guideOverlay'), true);

    await page.evaluate(() => document.querySelector('[data-guide-skip]').click());
    await page.waitForSelector('#tourOverlay.show');
    assert.equal(await focused(page), 'button#tourNext.tour-btn.primary');
    assert.equal(await page.evaluate(() => document.getElementById('app-main').inert), false, 'the guide freed the page');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focusInside(page, '#tourOverlay'), true);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#tourOverlay.show', { state: 'hidden' });
    // What had focus before the tour was the guide's, now hidden: the tab list takes it.
    assert.equal(await focused(page), 'button#nav-settings.nav-btn.active');
    assert.deepEqual(page.errors.map(String), []);
  });

  test('"跳过" of the tour the guide started leaves focus on the settings tab, and Tab goes on into its page', async () => {
    const page = await session.openPage({ width: 1024, height: 720 });
    await page.waitForSelector('#guideOverlay.show');
    await page.focus('[data-guide-skip]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#tourOverlay.show');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'button#tourSkip.tour-btn.ghost');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#tourOverlay.show', { state: 'hidden' });
    assert.equal(await focused(page), 'button#nav-settings.nav-btn.active');
    await page.keyboard.press('Tab');
    assert.equal(await focusInside(page, '#tab-settings'), true, await focused(page));
  });

  test('the tour opened from its button gives focus back to that button', async () => {
    const page = await openSettings();
    await page.focus('#tourBtn');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#tourOverlay.show');
    assert.equal(await focused(page), 'button#tourNext.tour-btn.primary');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focusInside(page, '#tourOverlay'), true);
    await page.click('#tourSkip');
    await page.waitForSelector('#tourOverlay.show', { state: 'hidden' });
    assert.equal(await focused(page), 'button#tourBtn.btn.small');
  });
});
