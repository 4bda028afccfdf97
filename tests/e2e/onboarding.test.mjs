// A first start in the real window: the welcome guide greets, a person gives a name and picks
// the blank plan, the tour opens on the settings tab; the next start goes straight to the
// blank Today view.
import assert from 'node:assert/strict';

import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';
import { saveScreenshot } from './helpers/screenshot.mjs';


// The guide's entrance and step fades run before a click, so the click meets the control at rest.
async function settled(driver) {
  await waitFor(
    () =>
      evaluate(driver, () =>
        document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity),
      ),
    { what: 'the animations to finish' },
  );
}

const screenshot = saveScreenshot;

// A step can come a moment after its click (the plan choice is backed up first), so the control
// is awaited until shown.
async function click(driver, selector) {
  const control = await driver.wait(until.elementLocated(By.css(selector)), 10000);
  await driver.wait(until.elementIsVisible(control), 10000);
  await settled(driver);
  await control.click();
}

describe('first start: welcome guide and tour', () => {
  let app;
  before(async () => {
    app = await launchApp();
    // The session's storage is shared by the test files: start from nothing, as a new user does.
    await evaluate(app.driver, () => localStorage.clear());
    await app.restart();
  });
  after(async () => {
    // Later files expect the empty storage of a new user, too.
    if (app) await evaluate(app.driver, () => localStorage.clear()).catch(() => {});
    await app?.close();
  });

  test('a first start shows the guide at its first step over the window', async () => {
    const { driver } = app;
    const guide = await waitFor(
      () =>
        evaluate(driver, () => {
          const overlay = document.getElementById('guideOverlay');
          if (!overlay.classList.contains('show')) return false;
          const r = overlay.getBoundingClientRect();
          return {
            box: [r.width, r.height],
            steps: [...document.querySelectorAll('.guide-step')].filter((s) => s.offsetHeight > 0).map((s) => s.dataset.step),
            title: document.getElementById('guideWelcomeTitle').textContent,
          };
        }),
      { what: 'the welcome guide' },
    );
    assert.deepEqual(guide, { box: [1024, 720], steps: ['1'], title: '晴日簿qingribu' });
    await settled(driver);
    await screenshot(driver, 'host-guide-step1.png');
  });

  test('finishing with a name and the blank plan leaves the settings tab with the tour', async () => {
    const { driver } = app;
    await click(driver, '[data-step="1"] [data-guide-next]');
    await settled(driver);
    await driver.findElement(By.id('guideName')).sendKeys('  小明 ');
    await click(driver, '[data-step="2"] [data-guide-next]');
    await click(driver, '.demo-card[data-demo="blank"]');
    await click(driver, '[data-guide-finish-demo]');
    await click(driver, '[data-guide-finish]');

    const tour = await waitFor(
      () =>
        evaluate(driver, () => {
          const lifted = [...document.querySelectorAll('.tour-focus')];
          const panel = document.getElementById('tourOverlay');
          if (!panel.classList.contains('show') || lifted.length !== 1) return false;
          return {
            tab: document.querySelector('.tab-panel.active').id,
            guideShown: document.getElementById('guideOverlay').classList.contains('show'),
            lifted: lifted[0].dataset.tourTitle,
            title: document.getElementById('tourTitle').textContent,
            subtitle: document.getElementById('subTitle').textContent,
          };
        }),
      { what: 'the tour at its first stop' },
    );
    assert.deepEqual(tour, { tab: 'tab-settings', guideShown: false, lifted: '档案', title: '个人档案', subtitle: '👤小明' });
    await settled(driver);
    const clear = await evaluate(driver, () => {
      const heading = document.querySelector('.tour-focus').getBoundingClientRect();
      return heading.top >= 0 && heading.bottom <= document.getElementById('tourOverlay').getBoundingClientRect().top;
    });
    assert.ok(clear, 'the lifted heading is inside the window, above the panel');
    await screenshot(driver, 'host-tour-stop1.png');
  });

  test('at every tour stop the web view shows the lifted heading above the panel', async () => {
    const { driver } = app;
    const anchors = ['档案', '作息', '任务', '闹钟', '里程碑', '阅读', '打印', '数据'];
    for (const [i, anchor] of anchors.entries()) {
      // The smooth scroll has ended when the heading stays put for a few frames.
      const at = await waitFor(
        () =>
          evaluate(driver, () => new Promise((resolve) => {
            const heading = document.querySelector('.tour-focus');
            const top = heading?.getBoundingClientRect().top;
            setTimeout(() => {
              const r = heading?.getBoundingClientRect();
              if (!r || r.top !== top) return resolve(false);
              const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
              resolve({
                anchor: heading.dataset.tourTitle,
                inside: r.top >= 0 && r.bottom <= document.getElementById('tourOverlay').getBoundingClientRect().top,
                onTop: heading.contains(hit),
              });
            }, 150);
          })),
        { what: `tour stop ${i + 1} at rest` },
      );
      assert.deepEqual(at, { anchor, inside: true, onTop: true }, `stop ${i + 1}`);
      await driver.findElement(By.id('tourNext')).click();
    }
    const end = await evaluate(driver, () => ({
      lifted: document.querySelectorAll('.tour-focus').length,
      tab: document.querySelector('.tab-panel.active').id,
      panel: document.getElementById('tourOverlay').classList.contains('show'),
    }));
    assert.deepEqual(end, { lifted: 0, tab: 'tab-settings', panel: false });
  });

  test('after a restart the guide stays closed and Today shows the blank plan', async () => {
    await app.restart();
    const { driver } = app;
    const today = await waitFor(
      () =>
        evaluate(driver, () => {
          if (!document.getElementById('clock')?.textContent) return false;
          return {
            guideShown: document.getElementById('guideOverlay').classList.contains('show'),
            tab: document.querySelector('.tab-panel.active').id,
            slots: document.querySelectorAll('#todaySchedule .slot').length,
            tasks: document.getElementById('todayTaskTag').textContent,
            alarms: document.getElementById('todayAlarms').textContent,
            subtitle: document.getElementById('subTitle').textContent,
            stored: ['schedule', 'tasks', 'alarms', 'shortterm', 'readingplans'].map((k) => localStorage.getItem(`qingribu_${k}_v1`)),
          };
        }),
      { what: 'the Today view after the restart' },
    );
    assert.deepEqual(today, {
      guideShown: false,
      tab: 'tab-today',
      slots: 0,
      tasks: '0 项',
      alarms: '今天没有启用的提醒',
      subtitle: '👤小明',
      stored: ['[]', '[]', '[]', '[]', '[]'],
    });
    await screenshot(driver, 'host-blank-today.png');
  });
});
