// The welcome guide and the feature tour on a first start, as a person clicks through them:
// every guide step and every tour stop at the start size, in the small portrait window and in a
// low landscape window, with a screenshot of each kept in artifacts/screenshots/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';

const TOUR_ANCHORS = ['档案', '作息', '任务', '闹钟', '里程碑', '阅读', '打印', '数据'];

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

// Waits until the finite animations (card entrance, step fade, panel slide) have run and a
// smooth scroll has come to rest; the guide icon's endless bounce is left running.
async function settle(page) {
  await page.waitForFunction(() => document.getAnimations()
    .every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity));
  await page.evaluate(() => new Promise((resolve) => {
    let last = -1;
    let still = 0;
    const check = () => {
      const now = scrollY;
      still = now === last ? still + 1 : 0;
      last = now;
      if (still >= 5) resolve();
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  }));
}

async function shot(page, name) {
  await settle(page);
  await page.screenshot({ path: screenshotPath(name) });
}

const guideState = (page) => page.evaluate(() => ({
  shown: document.getElementById('guideOverlay').classList.contains('show'),
  steps: [...document.querySelectorAll('.guide-step')].filter((s) => s.offsetHeight > 0).map((s) => s.dataset.step),
  dots: [...document.querySelectorAll('.guide-dots .dot')].map((d) => d.className.replace('dot', '').trim()),
}));

// Where the lifted heading and the panel are, and what a click at the heading's centre hits.
const tourGeometry = (page) => page.evaluate(() => {
  const focused = [...document.querySelectorAll('.tour-focus')];
  const panel = document.getElementById('tourOverlay').getBoundingClientRect();
  const heading = focused[0]?.getBoundingClientRect();
  const hit = heading && document.elementFromPoint(heading.left + heading.width / 2, heading.top + heading.height / 2);
  return {
    anchors: focused.map((h) => h.dataset.tourTitle),
    heading: heading && { top: heading.top, bottom: heading.bottom, left: heading.left, right: heading.right },
    panelTop: panel.top,
    onTop: Boolean(hit && focused[0].contains(hit)),
    view: [innerWidth, innerHeight],
    title: document.getElementById('tourTitle').textContent,
    next: document.getElementById('tourNext').textContent,
    tab: document.querySelector('.tab-panel.active')?.id,
  };
});

// Clicks through the guide with a name and the blank plan, then every tour stop; checks each
// stop's heading is inside the window, drawn on top and clear of the panel.
async function walkThrough(page, size) {
  await page.waitForSelector('#guideOverlay.show');
  assert.deepEqual(await guideState(page), { shown: true, steps: ['1'], dots: ['active', '', '', ''] });
  await shot(page, `guide-step1-${size}`);

  await page.click('[data-step="1"] [data-guide-next]');
  await page.fill('#guideName', '  小明 ');
  await page.fill('#guideBirthday', '2018-05-01');
  await page.fill('#guideStage', '二年级升三年级');
  await page.fill('#guideStart', '2026-07-15');
  await shot(page, `guide-step2-${size}`);

  await page.click('[data-step="2"] [data-guide-next]');
  await page.click('.demo-card[data-demo="blank"]');
  assert.deepEqual(await guideState(page), { shown: true, steps: ['3'], dots: ['done', 'done', 'active', ''] });
  await shot(page, `guide-step3-${size}`);

  // The plan choice is backed up first (an IndexedDB write here), so step 4 comes a moment later.
  await page.click('[data-guide-finish-demo]');
  await page.waitForSelector('.guide-step[data-step="4"]', { state: 'visible' });
  assert.deepEqual((await guideState(page)).steps, ['4']);
  await shot(page, `guide-step4-${size}`);
  assert.equal(await page.textContent('#subTitle'), '👤小明 · 8岁 · 始于2026.07.15 · 二年级升三年级');

  await page.click('[data-guide-finish]');
  for (const [i, anchor] of TOUR_ANCHORS.entries()) {
    await shot(page, `tour-stop${i + 1}-${size}`);
    const at = await tourGeometry(page);
    assert.deepEqual(at.anchors, [anchor], `stop ${i + 1} lifts one heading`);
    assert.equal(at.tab, 'tab-settings');
    assert.equal(at.next, i === TOUR_ANCHORS.length - 1 ? '完成' : '下一步');
    assert.ok(at.heading.top >= 0 && at.heading.right <= at.view[0], `stop ${i + 1}: heading inside the window ${JSON.stringify(at)}`);
    assert.ok(at.heading.bottom <= at.panelTop, `stop ${i + 1}: heading clear of the panel ${JSON.stringify(at)}`);
    assert.ok(at.onTop, `stop ${i + 1}: heading drawn above the mask`);
    await page.click('#tourNext');
  }
  const end = await page.evaluate(() => ({
    lifted: document.querySelectorAll('.tour-focus, [data-tour-title][style*="z-index"]').length,
    shown: [...document.querySelectorAll('#tourMask.show, #tourOverlay.show, #guideOverlay.show')].length,
    tab: document.querySelector('.tab-panel.active').id,
  }));
  assert.deepEqual(end, { lifted: 0, shown: 0, tab: 'tab-settings' });
  assert.deepEqual(page.errors.map(String), []);
}

describe('first start through the guide and the tour', () => {
  for (const [width, height] of [[1024, 720], [360, 480], [640, 360]]) {
    test(`${width}×${height}`, async () => {
      const page = await session.openPage({ width, height });
      await walkThrough(page, `${width}x${height}`);
    });
  }
});

describe('a low landscape window', () => {
  test('every guide step\'s buttons can be reached by scrolling the guide, not by growing the window', async () => {
    const page = await session.openPage({ width: 640, height: 360 });
    await page.waitForSelector('#guideOverlay.show');
    const steps = [
      ['1', ['[data-step="1"] [data-guide-next]', '[data-guide-skip]'], null],
      ['2', ['[data-step="2"] [data-guide-prev]', '[data-step="2"] [data-guide-next]'], '[data-step="1"] [data-guide-next]'],
      ['3', ['.demo-card[data-demo="sample"]', '.demo-card[data-demo="blank"]', '[data-step="3"] [data-guide-prev]',
        '[data-guide-finish-demo]'], '[data-step="2"] [data-guide-next]'],
      ['4', ['[data-guide-finish]'], '[data-guide-finish-demo]'],
    ];
    for (const [step, controls, way] of steps) {
      if (way) await page.click(way);
      await settle(page);
      for (const control of controls) {
        // A trial click scrolls the control into view and fails when anything covers it.
        await page.click(control, { trial: true, timeout: 3000 });
        const box = await page.locator(control).boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= 360, `step ${step}: ${control} inside the window ${JSON.stringify(box)}`);
      }
      assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [640, 360]);
    }
  });
});
