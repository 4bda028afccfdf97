// The settings page in Chromium with real pointer input: the pickers' hover and click rules, the
// time-range picker's confirmations, placement at the window's edges, and dragging schedule rows
// with a mouse and with a finger. Screenshots of the page and of each picker go to
// artifacts/screenshots/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';

const NAMED = { qingribu_profile_v1: JSON.stringify({ name: '小明', startDate: '2026-08-01' }) };
const CONTENTS = ['起床、洗漱、早餐', '晨读（古诗/课文20分钟）', '暑假作业/口算/练字', '休息、吃水果'];

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

async function openSettings({ width = 1024, height = 720, touch = false } = {}) {
  const page = await session.openPage({ width, height, storage: NAMED, contextOptions: { hasTouch: touch } });
  page.logs = [];
  page.on('console', (message) => page.logs.push(message.text()));
  page.alerts = [];
  page.on('dialog', (dialog) => {
    page.alerts.push(dialog.message());
    dialog.accept();
  });
  await page.click('.nav-btn[data-tab="settings"]');
  await page.waitForSelector('#setSchedule .sched-row');
  return page;
}

// Scrolls the element to the middle of the window and gives its box.
function boxOf(page, selector) {
  return page.$eval(selector, (el) => {
    el.scrollIntoView({ block: 'center' });
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

const rectOf = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});
const shown = (page, id) => page.$eval(`#${id}`, (el) => getComputedStyle(el).display !== 'none');
const contents = (page) => page.$$eval('#setSchedule .s-content', (fields) => fields.map((f) => f.value));
const row = (n) => `#setSchedule .sched-row:nth-child(${n})`;

describe('pickers with a mouse', () => {
  test('hovering an icon button opens the icon picker, a click on it closes it; leaving closes it after 200 ms', async () => {
    const page = await openSettings();
    const button = await boxOf(page, `${row(3)} .icon-pick`);
    await page.mouse.move(button.x, button.y, { steps: 3 });
    assert.equal(await shown(page, 'iconFloat'), true);
    assert.equal(await page.locator('#iconFloat .icon-opt').count(), 40);
    await page.screenshot({ path: screenshotPath('settings-icon-picker-1024x720') });
    await page.mouse.click(button.x, button.y);
    assert.equal(await shown(page, 'iconFloat'), false);

    // Leaving the button for the panel keeps it open; leaving the panel closes it.
    await page.mouse.move(button.x - 40, button.y, { steps: 2 });
    await page.mouse.move(button.x, button.y, { steps: 2 });
    assert.equal(await shown(page, 'iconFloat'), true);
    const option = await rectOf(page, '#iconFloat .icon-opt:nth-child(23)');
    await page.mouse.move(option.left + 5, option.top + 5, { steps: 8 });
    await page.waitForTimeout(350);
    assert.equal(await shown(page, 'iconFloat'), true);
    await page.mouse.click(option.left + 5, option.top + 5);
    assert.equal(await shown(page, 'iconFloat'), false);
    assert.equal(await page.textContent(`${row(3)} .icon-pick`), '🤸');
    await page.mouse.move(5, 300, { steps: 4 });
    await page.mouse.move(button.x, button.y, { steps: 4 });
    await page.mouse.move(5, 300, { steps: 4 });
    await page.waitForTimeout(300);
    assert.equal(await shown(page, 'iconFloat'), false);
    assert.deepEqual(page.errors.map(String), []);
  });

  test('the day picker stays open after leaving its button, until a click elsewhere', async () => {
    const page = await openSettings();
    const button = await boxOf(page, `${row(2)} .day-pick-btn`);
    await page.mouse.move(button.x, button.y, { steps: 3 });
    assert.equal(await shown(page, 'dayFloat'), true);
    assert.deepEqual(await page.$$eval('#dayFloat .day-opt.sel', (bs) => bs.map((b) => b.dataset.day)), ['每天']);
    await page.screenshot({ path: screenshotPath('settings-day-picker-1024x720') });
    // Sideways onto the row's content field, clear of the panel below the button.
    await page.mouse.move(button.x + 250, button.y, { steps: 5 });
    await page.waitForTimeout(400);
    assert.equal(await shown(page, 'dayFloat'), true);
    await page.mouse.click(button.x + 250, button.y);
    assert.equal(await shown(page, 'dayFloat'), false);

    await page.mouse.move(button.x, button.y, { steps: 3 });
    await page.click('#dayFloat .day-opt[data-day="工作日"]');
    assert.equal(await page.textContent(`${row(2)} .day-pick-btn`), '💼');
    assert.equal(await shown(page, 'dayFloat'), false);
  });

  test('the repeat picker opens on hover only and sets the repeat of the reminder it was opened for', async () => {
    const page = await openSettings();
    const button = await boxOf(page, '#setAlarms .alarm-row:nth-child(2) .alarm-repeat-btn');
    await page.mouse.move(button.x, button.y, { steps: 3 });
    assert.equal(await shown(page, 'alarmRepeatFloat'), true);
    await page.screenshot({ path: screenshotPath('settings-repeat-picker-1024x720') });
    await page.click('#alarmRepeatFloat .alarm-repeat-opt[data-arepeat="weekend"]');
    assert.equal(await page.getAttribute('#setAlarms .alarm-row:nth-child(2) .alarm-repeat-btn', 'title'), '周末');
  });
});

describe('time pickers', () => {
  test('time-range picker: only an end, neither, only a start, an end equal to the start refused', async () => {
    const page = await openSettings();
    const cases = [
      { start: '', end: '09:15', time: '-09:15' },
      { start: '', end: '', time: '' },
      { start: '10:05', end: '', time: '10:05' },
      { start: '10:00', end: '10:00', alert: '结束时间不能等于开始时间' },
      { start: '21:30', end: '07:00', time: '21:30-07:00' },
    ];
    for (const c of cases) {
      await boxOf(page, `${row(2)} .s-time`);
      await page.click(`${row(2)} .s-time`);
      assert.equal(await shown(page, 'timePickFloat'), true);
      await page.fill('#timePickFloat .tp-start', c.start);
      await page.fill('#timePickFloat .tp-end', c.end);
      await page.click('#timePickFloat .tp-ok');
      if (c.alert) {
        assert.deepEqual(page.alerts, [c.alert]);
        assert.equal(await shown(page, 'timePickFloat'), true, 'stays open');
        continue;
      }
      assert.equal(await page.inputValue(`${row(2)} .s-time`), c.time);
      assert.equal(await shown(page, 'timePickFloat'), false);
    }
    await page.click('#setTasks');
    assert.equal(await shown(page, 'timePickFloat'), false, 'a click elsewhere closes it');

    // The preset's last row is the single time "21:00".
    await boxOf(page, `${row(12)} .s-time`);
    await page.click(`${row(12)} .s-time`);
    assert.deepEqual([await page.inputValue('#timePickFloat .tp-start'), await page.inputValue('#timePickFloat .tp-end')], ['21:00', '']);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'tp-start');
    await page.screenshot({ path: screenshotPath('settings-time-range-picker-1024x720') });
  });

  test('placement: 8 px inside the right edge; above the anchor near the bottom', async () => {
    const page = await openSettings({ width: 360, height: 480 });
    const field = await boxOf(page, '#setAlarms .alarm-row:nth-child(3) .alarm-time');
    await page.click('#setAlarms .alarm-row:nth-child(3) .alarm-time');
    const panel = await rectOf(page, '#alarmTimeFloat');
    const width = await page.evaluate(() => document.documentElement.clientWidth);
    assert.ok(field.left + 280 > width - 8, 'the anchor is near the right edge');
    assert.equal(panel.right, width - 8);
    await page.screenshot({ path: screenshotPath('settings-alarm-time-picker-360x480') });
    await page.fill('#alarmTimeFloat .at-time', '');
    await page.click('#alarmTimeFloat .at-ok');
    assert.deepEqual(page.alerts, ['请选择时间']);
    await page.fill('#alarmTimeFloat .at-time', '06:45');
    await page.click('#alarmTimeFloat .at-ok');
    assert.equal(await page.inputValue('#setAlarms .alarm-row:nth-child(3) .alarm-time'), '06:45');

    // Near the bottom of a taller window the panel opens above its anchor.
    await page.setViewportSize({ width: 1024, height: 720 });
    const anchor = await page.$eval(`${row(4)} .day-pick-btn`, (el) => {
      window.scrollBy(0, el.getBoundingClientRect().bottom - (innerHeight - 20));
      const r = el.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.move(anchor.x, anchor.y, { steps: 3 });
    const above = await rectOf(page, '#dayFloat');
    assert.equal(above.bottom, anchor.top - 6);
    await page.screenshot({ path: screenshotPath('settings-day-picker-above-1024x720') });
  });
});

describe('dragging schedule rows', () => {
  test('a press moved 4 px each way and released changes nothing and draws nothing', async () => {
    const page = await openSettings();
    await page.evaluate(() => { document.querySelector('#setSchedule .sched-row').__marked = true; });
    const handle = await boxOf(page, `${row(1)} .drag`);
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    await page.mouse.move(handle.x + 4, handle.y + 4, { steps: 2 });
    await page.mouse.move(handle.x - 4, handle.y - 4, { steps: 2 });
    await page.mouse.up();
    assert.deepEqual((await contents(page)).slice(0, 4), CONTENTS);
    assert.equal(await page.evaluate(() => document.querySelector('#setSchedule .sched-row').__marked), true);
    assert.equal(page.logs.filter((l) => l.startsWith('rebuildScheduleFromDOM')).length, 0);
  });

  // The picker once stayed open on its old position and wrote its choice into another row.
  test('a drag closes the time-range picker left open on a row, so its choice lands nowhere', async () => {
    const page = await openSettings();
    await page.click(`${row(5)} .s-time`);
    assert.equal(await shown(page, 'timePickFloat'), true);
    const before = await page.$$eval('#setSchedule .s-time', (fields) => fields.map((f) => f.value));
    const handle = await boxOf(page, `${row(1)} .drag`);
    const target = await boxOf(page, `${row(4)} .drag`);
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    await page.mouse.move(target.x, target.y + 12, { steps: 6 });
    await page.mouse.up();
    assert.equal(await shown(page, 'timePickFloat'), false);
    const after = await page.$$eval('#setSchedule .s-time', (fields) => fields.map((f) => f.value));
    assert.deepEqual([...after].sort(), [...before].sort(), 'the times moved with their rows, none was rewritten');
  });

  test('dragging below the middle of the last row puts the row last; the Today view follows the save', async () => {
    const page = await openSettings();
    const handle = await boxOf(page, `${row(2)} .drag`);
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    await page.mouse.move(handle.x, handle.y + 10, { steps: 3 });
    assert.match(await page.getAttribute(row(2), 'class'), /\bdragging\b/);
    await page.mouse.move(handle.x, handle.y - 2, { steps: 3 }); // over itself: nothing moves
    assert.deepEqual((await contents(page)).slice(0, 4), CONTENTS);
    // Scroll by wheel while pressed to bring the last row into view.
    const last = await page.$eval(`${row(12)}`, (el) => {
      el.scrollIntoView({ block: 'center' });
      const r = el.getBoundingClientRect();
      return { x: r.left + 20, y: r.top + r.height * 0.75 };
    });
    await page.mouse.move(last.x, last.y, { steps: 6 });
    await page.screenshot({ path: screenshotPath('settings-row-dragging-1024x720') });
    await page.mouse.up();
    const after = await contents(page);
    assert.equal(after.at(-1), CONTENTS[1]);
    assert.deepEqual(after.slice(0, 3), [CONTENTS[0], CONTENTS[2], CONTENTS[3]]);
    assert.ok(page.logs.includes('rebuildScheduleFromDOM => 12 rows'), page.logs.join('\n'));
    assert.equal(await page.locator('#setSchedule .dragging').count(), 0);

    await page.click('#saveSettings');
    await page.click('.nav-btn[data-tab="today"]');
    const today = await page.$$eval('#todaySchedule .slot', (slots) => slots.map((s) => s.textContent));
    assert.match(today.at(-1), /晨读/);
    assert.deepEqual(page.errors.map(String), []);
  });
});

describe('touch at 360×480', () => {
  async function touch(page) {
    const cdp = await page.context().newCDPSession(page);
    const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    return {
      start: (x, y) => send('touchStart', [{ x, y }]),
      move: (x, y) => send('touchMove', [{ x, y }]),
      end: () => send('touchEnd', []),
      cancel: () => send('touchCancel', []),
    };
  }

  test('taps open the icon, day and repeat pickers; a tap elsewhere closes the icon picker', async () => {
    const page = await openSettings({ width: 360, height: 480, touch: true });
    await page.screenshot({ path: screenshotPath('settings-360x480') });
    const icon = await boxOf(page, `${row(3)} .icon-pick`);
    await page.touchscreen.tap(icon.x, icon.y);
    assert.equal(await shown(page, 'iconFloat'), true);
    const panel = await rectOf(page, '#iconFloat');
    assert.ok(panel.top >= 8 && panel.bottom <= 480 - 8 && panel.left >= 8, JSON.stringify(panel));
    await page.screenshot({ path: screenshotPath('settings-icon-picker-360x480') });
    await page.touchscreen.tap(20, 330);
    assert.equal(await shown(page, 'iconFloat'), false);

    const day = await boxOf(page, `${row(3)} .day-pick-btn`);
    await page.touchscreen.tap(day.x, day.y);
    assert.equal(await shown(page, 'dayFloat'), true);
    await page.screenshot({ path: screenshotPath('settings-day-picker-360x480') });
    await page.touchscreen.tap(20, 330);
    await boxOf(page, `${row(3)} .s-time`);
    await page.tap(`${row(3)} .s-time`);
    await page.screenshot({ path: screenshotPath('settings-time-range-picker-360x480') });
    await page.touchscreen.tap(20, 330);

    const repeat = await boxOf(page, '#setAlarms .alarm-row:nth-child(2) .alarm-repeat-btn');
    await page.touchscreen.tap(repeat.x, repeat.y);
    assert.equal(await shown(page, 'alarmRepeatFloat'), true);
    await page.screenshot({ path: screenshotPath('settings-repeat-picker-360x480') });
    await page.tap('#alarmRepeatFloat .alarm-repeat-opt[data-arepeat="once"]');
    assert.equal(await page.getAttribute('#setAlarms .alarm-row:nth-child(2) .alarm-repeat-btn', 'title'), '单次');
    assert.deepEqual(page.errors.map(String), []);
  });

  test('a finger drags a row down past the rows the window shows; a cancelled touch ends a drag like a release', async () => {
    const page = await openSettings({ width: 360, height: 480, touch: true });
    const finger = await touch(page);
    const handle = await boxOf(page, `${row(1)} .drag`);
    await finger.start(handle.x, handle.y);
    // Rest near the bottom of the visible band: the page scrolls under the finger.
    for (let y = handle.y; y <= 330; y += 15) await finger.move(handle.x, y);
    await page.waitForTimeout(600);
    await finger.move(handle.x, 331);
    await page.screenshot({ path: screenshotPath('settings-row-dragging-360x480') });
    await finger.end();
    const moved = await contents(page);
    const at = moved.indexOf(CONTENTS[0]);
    assert.ok(at >= 3, `the row travelled past the visible rows, now at ${at}: ${moved}`);
    assert.equal(moved.length, 12);

    // Press, drag one row down, then the system takes the touch away: the order shown is kept.
    const second = await boxOf(page, `${row(1)} .drag`);
    const original = await contents(page);
    await finger.start(second.x, second.y);
    const target = await rectOf(page, row(2));
    for (let y = second.y; y <= target.bottom - 5; y += 10) await finger.move(second.x, y);
    const shownAtCancel = await contents(page);
    assert.notDeepEqual(shownAtCancel, original);
    await finger.cancel();
    assert.deepEqual(await contents(page), shownAtCancel);
    assert.equal(await page.locator('#setSchedule .dragging').count(), 0);
    assert.equal(page.logs.filter((l) => l.startsWith('rebuildScheduleFromDOM')).length, 2);
    // The drag is over: a new move with a mouse changes nothing.
    const before = await contents(page);
    await page.mouse.move(second.x, second.y + 150, { steps: 3 });
    assert.deepEqual(await contents(page), before);
    assert.deepEqual(page.errors.map(String), []);
  });
});
