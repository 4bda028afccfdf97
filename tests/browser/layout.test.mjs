// Layout of the real page in Chromium: default theme, navigation by window size, the small
// portrait window, low landscape windows, overlays and their stacking. Screenshots of every
// layout go to artifacts/screenshots/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';

// A stored name keeps the welcome guide closed, so it does not cover what is measured.
const NAMED = { qingribu_profile_v1: JSON.stringify({ name: '小明', startDate: '2026-08-01' }) };
const TABS = ['today', 'check', 'timer', 'read', 'settings'];

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

async function open(width, height, storage = NAMED) {
  const page = await session.openPage({ width, height, storage });
  await page.waitForSelector('#themeBtns .theme-btn');
  return page;
}

const rectOf = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});
const styleOf = (page, selector, prop) => page.$eval(selector, (el, p) => getComputedStyle(el)[p], prop);

describe('theme defaults', () => {
  test('first start with empty storage shows the warm defaults and marks no theme button', async () => {
    const page = await open(1024, 768, null);
    await page.waitForTimeout(200); // the guide's entrance animation, for the screenshot
    await page.screenshot({ path: screenshotPath('first-start-1024x768') });
    assert.equal(await page.title(), '晴日簿 qingribu - 本地优先的个人效率助手');
    assert.equal(await page.locator('.theme-btn').count(), 3);
    assert.equal(await page.locator('.theme-btn.active').count(), 0);
    const root = await page.evaluate(() => {
      const css = getComputedStyle(document.documentElement);
      return ['--bg', '--card-bg', '--text', '--accent'].map((p) => css.getPropertyValue(p).trim());
    });
    assert.deepEqual(root, ['#fff7ed', '#fff', '#5a3e1b', '#f59e0b']);
    assert.equal(await styleOf(page, 'body', 'backgroundColor'), 'rgb(255, 247, 237)');
    assert.match(await styleOf(page, '#app-header', 'backgroundImage'),
      /linear-gradient\(135deg, rgb\(180, 83, 9\), rgb\(146, 64, 14\)\)/);
    assert.deepEqual(page.errors.map(String), []);
  });

  test('a stored theme recolours the page through the custom properties', async () => {
    const page = await open(1024, 768, { ...NAMED, undefined: JSON.stringify('cool') });
    assert.equal(await styleOf(page, 'body', 'backgroundColor'), 'rgb(240, 249, 255)');
    assert.equal(await styleOf(page, '#printCard', 'backgroundColor'), 'rgb(224, 242, 254)');
    // The button's colour eases in; read it once the transition has run.
    await page
      .waitForFunction(() => getComputedStyle(document.querySelector('.nav-btn.active')).backgroundColor === 'rgb(3, 105, 161)', null, { timeout: 3000 })
      .catch(() => {});
    assert.equal(await styleOf(page, '.nav-btn.active', 'backgroundColor'), 'rgb(3, 105, 161)');
    assert.deepEqual(await page.$$eval('.theme-btn.active', (b) => b.map((x) => x.dataset.theme)), ['cool']);
  });
});

describe('navigation by window width', () => {
  const cases = [
    { width: 1023, height: 768, rail: false },
    { width: 1024, height: 768, rail: true, navW: 72, headerH: 120 },
    { width: 1280, height: 800, rail: true, navW: 80, headerH: 120 },
    { width: 767, height: 900, rail: false },
  ];
  for (const c of cases) {
    test(`${c.width}×${c.height} shows ${c.rail ? 'the side rail' : 'the bottom bar'}`, async () => {
      const page = await open(c.width, c.height);
      await page.screenshot({ path: screenshotPath(`today-${c.width}x${c.height}`) });
      const nav = await rectOf(page, '#app-nav');
      const header = await rectOf(page, '#app-header');
      const main = await rectOf(page, '#app-main');
      assert.equal(await styleOf(page, '#app-nav', 'position'), 'fixed');
      if (c.rail) {
        assert.equal(await styleOf(page, '#app-header', 'position'), 'fixed');
        assert.deepEqual([nav.left, nav.top, nav.width, nav.bottom], [0, c.headerH, c.navW, c.height]);
        assert.equal(header.height, c.headerH);
        assert.ok(main.left >= c.navW, 'main area clear of the rail');
        assert.equal(await styleOf(page, '#app-nav', 'zIndex'), '80');
        const buttons = await page.$$eval('.nav-btn', (bs) => bs.map((b) => b.getBoundingClientRect().top));
        assert.deepEqual(buttons, [...buttons].sort((a, b) => a - b), 'buttons stacked top to bottom');
      } else {
        assert.equal(await styleOf(page, '#app-header', 'position'), 'sticky');
        assert.deepEqual([nav.left, nav.bottom, nav.height], [0, c.height, 64]);
        assert.ok(nav.width >= c.width - 20, 'bar spans the window');
        assert.equal(await styleOf(page, '#app-nav', 'zIndex'), '90');
        assert.equal(await styleOf(page, '.nav-btn.active', 'transform'), 'matrix(1, 0, 0, 1, 0, -2)');
      }
    });
  }
});

describe('small portrait window 360×480', () => {
  test('every panel is one column and all five bar buttons switch panels', async () => {
    const page = await open(360, 480);
    for (const tab of TABS) {
      await page.click(`.nav-btn[data-tab="${tab}"]`); // fails if the button is hidden or covered
      const state = await page.evaluate(() => ({
        panels: [...document.querySelectorAll('.tab-panel')].filter((p) => p.offsetHeight > 0).map((p) => p.id),
        buttons: [...document.querySelectorAll('.nav-btn.active')].map((b) => b.dataset.tab),
        columns: new Set([...document.querySelectorAll('.tab-panel.active > .card')]
          .filter((c) => c.offsetHeight > 0 && getComputedStyle(c).boxShadow !== 'none')
          .map((c) => `${c.getBoundingClientRect().left}/${c.getBoundingClientRect().width}`)).size,
      }));
      assert.deepEqual(state, { panels: [`tab-${tab}`], buttons: [tab], columns: 1 }, tab);
      const inside = await page.$$eval('.nav-btn', (bs) => bs.every((b) => {
        const r = b.getBoundingClientRect();
        return r.left >= 0 && r.right <= innerWidth && r.top >= 0 && r.bottom <= innerHeight && r.width >= 56;
      }));
      assert.ok(inside, 'all five buttons inside the window and at least 56 px wide');
      await page.screenshot({ path: screenshotPath(`${tab}-360x480`) });
    }
  });

  test('the settings save bar floats above the bottom bar and hides nothing at the end', async () => {
    const page = await open(360, 480);
    await page.click('.nav-btn[data-tab="settings"]');
    const bar = await rectOf(page, '.set-actions');
    const nav = await rectOf(page, '#app-nav');
    assert.equal(await styleOf(page, '.set-actions', 'position'), 'fixed');
    assert.equal(nav.top - bar.bottom, 10);
    assert.deepEqual([bar.left, 360 - bar.right], [16, 16]);
    const [save, revert] = await Promise.all(['#saveSettings', '#resetSettings'].map((s) => rectOf(page, s)));
    assert.equal(save.width, revert.width);
    assert.equal(await styleOf(page, '.set-actions-card', 'boxShadow'), 'none');
    await page.click('#saveSettings', { trial: true }); // reachable, not covered by the bar below
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const lastCard = await rectOf(page, '#tab-settings > .card:last-of-type');
    assert.ok(lastCard.bottom <= bar.top, `last card ends at ${lastCard.bottom}, bar starts at ${bar.top}`);
    await page.screenshot({ path: screenshotPath('settings-360x480-end') });
  });
});

describe('switching tabs', () => {
  // A 30-row day: more rows than are drawn before the first frame.
  const LONG_DAY = {
    ...NAMED,
    qingribu_schedule_v1: JSON.stringify(
      Array.from({ length: 30 }, (_, i) => ({ time: `${String(6 + Math.floor(i / 2)).padStart(2, '0')}:${i % 2 ? '30' : '00'}`, content: `第${i + 1}项`, type: '学习' })),
    ),
  };
  for (const [width, height] of [[1024, 768], [360, 480], [1280, 1024]]) {
    test(`${width}×${height}: the tab left takes no room and is out of sight until the next frame; a long day shown again fills in after it`, async () => {
      const page = await open(width, height, LONG_DAY);
      await page.waitForFunction(() => document.querySelectorAll('#todaySchedule .slot').length === 30);
      const seen = await page.evaluate(async () => {
        const wait = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 20))));
        // Once there and back first, so Today is most likely opened again on the rows it kept.
        for (const tab of ['check', 'today']) {
          document.querySelector(`.nav-btn[data-tab="${tab}"]`).click();
          await wait();
        }
        const today = document.getElementById('tab-today');
        const check = document.getElementById('tab-check');
        const box = (el) => { const r = el.getBoundingClientRect(); return { left: Math.round(r.left), top: Math.round(r.top), height: Math.round(r.height) }; };
        const before = { display: getComputedStyle(today).display, columns: getComputedStyle(today).gridTemplateColumns, top: box(today).top };
        document.querySelector('.nav-btn[data-tab="check"]').click();
        const leaving = { display: getComputedStyle(today).display, columns: getComputedStyle(today).gridTemplateColumns, box: box(today), hidden: today.getAttribute('aria-hidden'), checkTop: box(check).top };
        await wait();
        const dropped = getComputedStyle(today).display;
        document.querySelector('.nav-btn[data-tab="today"]').click();
        // Kept or drawn anew, the first rows come at once and the rest after the frame.
        const shown = () => [...document.querySelectorAll('#todaySchedule .slot')].filter((s) => s.getBoundingClientRect().height > 0).length;
        const shownNow = shown();
        await wait();
        const shownLater = shown();
        return { before, leaving, dropped, shownNow, shownLater, checkDisplay: getComputedStyle(check).display };
      });
      // Laid out as it was (no boxes rebuilt), but with no height, off the left edge and hidden from screen readers.
      assert.deepEqual([seen.leaving.display, seen.leaving.columns], [seen.before.display, seen.before.columns]);
      assert.equal(seen.leaving.box.height, 0);
      assert.ok(seen.leaving.box.left < -width, `left at ${seen.leaving.box.left}`);
      assert.equal(seen.leaving.hidden, 'true');
      assert.equal(seen.leaving.checkTop, seen.before.top, 'the next tab starts where the old one did');
      assert.deepEqual([seen.dropped, seen.checkDisplay], ['none', 'none']);
      // A window's worth: fewer rows fill a window no taller than 800 px.
      assert.deepEqual([seen.shownNow, seen.shownLater], [height <= 800 ? 16 : 24, 30]);
    });
  }
});

describe('low landscape windows', () => {
  const cases = [
    { width: 800, height: 400, labels: false },
    { width: 1280, height: 480, labels: false },
    { width: 480, height: 800, labels: true }, // portrait: not compact
    { width: 900, height: 501, labels: true },
  ];
  for (const c of cases) {
    test(`${c.width}×${c.height} ${c.labels ? 'keeps' : 'hides'} the navigation labels`, async () => {
      const page = await open(c.width, c.height);
      await page.click('.nav-btn[data-tab="timer"]');
      await page.screenshot({ path: screenshotPath(`timer-${c.width}x${c.height}`) });
      const labels = await page.$$eval('.n-label', (ls) => ls.map((l) => l.offsetWidth > 0));
      const icons = await page.$$eval('.n-icon', (is) => is.map((i) => i.offsetWidth > 0));
      assert.deepEqual(labels, Array(5).fill(c.labels));
      assert.deepEqual(icons, Array(5).fill(true));
      if (!c.labels) {
        assert.equal(await styleOf(page, '#timerDisplay', 'fontSize'), '56px');
        assert.ok((await rectOf(page, '#app-nav')).height <= 54 || c.width >= 1024);
      }
    });
  }
});

describe('overlays, hidden parts and stacking', () => {
  test('guide, tour and pickers stay hidden until shown; empty credits take no space', async () => {
    const page = await open(1024, 768);
    const hidden = await page.evaluate(() => {
      const picker = Object.assign(document.createElement('div'), { className: 'icon-float' });
      document.body.append(picker);
      document.getElementById('footerHtml').innerHTML = '';
      document.getElementById('importFile').hidden = false;
      const h = (el) => el.getBoundingClientRect().height === 0 || getComputedStyle(el).visibility === 'hidden';
      return ['guideOverlay', 'tourMask', 'tourOverlay', 'printModuleArea', 'footerHtml', 'importFile']
        .map((id) => [id, h(document.getElementById(id))]).concat([['icon-float', h(picker)]]);
    });
    assert.deepEqual(hidden.filter(([, isHidden]) => !isHidden), []);
    const shownPicker = await page.evaluate(() => {
      const picker = document.querySelector('.icon-float');
      picker.classList.add('show');
      const css = getComputedStyle(picker);
      return [css.position, css.width, css.zIndex];
    });
    assert.deepEqual(shownPicker, ['fixed', '280px', '200']);
  });

  test('the guide covers the window and shows only its active step', async () => {
    const page = await open(360, 640);
    await page.evaluate(() => document.getElementById('guideOverlay').classList.add('show'));
    await page.waitForTimeout(700); // entrance animation
    await page.screenshot({ path: screenshotPath('guide-360x640') });
    const guide = await rectOf(page, '#guideOverlay');
    assert.deepEqual([guide.left, guide.top, guide.width, guide.height], [0, 0, 360, 640]);
    const steps = await page.$$eval('.guide-step', (s) => s.map((x) => x.offsetHeight > 0));
    assert.deepEqual(steps, [true, false, false, false]);
    // The guide is above the bottom bar: a click at a bar button lands in the guide.
    const topmost = await page.evaluate(() => {
      const r = document.querySelector('.nav-btn').getBoundingClientRect();
      return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2).closest('#guideOverlay') !== null;
    });
    assert.ok(topmost);
  });

  test('the tour darkens the page, lifts a settings heading above the mask and keeps its panel on top', async () => {
    const page = await open(1024, 768);
    await page.click('.nav-btn[data-tab="settings"]');
    await page.evaluate(() => {
      document.getElementById('tourMask').classList.add('show');
      document.getElementById('tourOverlay').classList.add('show');
      document.getElementById('tourTitle').textContent = '作息表';
      document.getElementById('tourText').textContent = '在这里安排每天的时间。';
      const h = document.querySelector('[data-tour-title="作息"]');
      Object.assign(h.style, { position: 'relative', zIndex: '10000' });
      h.classList.add('tour-focus');
    });
    await page.waitForTimeout(500);
    await page.screenshot({ path: screenshotPath('tour-1024x768') });
    const hits = await page.evaluate(() => {
      const at = (el) => {
        const r = el.getBoundingClientRect();
        return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      };
      const heading = document.querySelector('[data-tour-title="作息"]');
      const panel = document.getElementById('tourOverlay');
      return {
        heading: heading.contains(at(heading)),
        panel: panel.contains(at(panel)),
        header: at(document.getElementById('app-header')).id,
        maskColour: getComputedStyle(document.getElementById('tourMask')).backgroundColor,
        panelBottom: Math.round(panel.getBoundingClientRect().bottom),
      };
    });
    assert.deepEqual(hits, { heading: true, panel: true, header: 'tourMask', maskColour: 'rgba(0, 0, 0, 0.5)', panelBottom: 768 });
  });
});
