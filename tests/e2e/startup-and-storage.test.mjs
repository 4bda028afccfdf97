// The real executable starts, serves its document under the app origin, runs the page's module,
// and keeps local storage across a restart of the process.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { APP_URL, evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';

const DOCUMENT_TITLE = '晴日簿 qingribu - 本地优先的个人效率助手';

describe('start-up and persistent storage', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  test('the document, its style sheet and its module load from the app origin', async () => {
    const page = await evaluate(app.driver, () => ({
      href: location.href,
      origin: location.origin,
      secure: isSecureContext,
      readyState: document.readyState,
      moduleSrc: document.querySelector('script[type="module"]')?.src ?? null,
      sheetRules: [...document.styleSheets].map((s) => {
        try {
          return s.cssRules.length;
        } catch {
          return -1;
        }
      }),
      innerSize: [innerWidth, innerHeight],
    }));
    assert.equal(page.href, APP_URL);
    assert.equal(page.origin, 'app://qingribu');
    assert.equal(page.secure, true);
    assert.equal(page.readyState, 'complete');
    assert.match(page.moduleSrc ?? '', /^app:\/\/qingribu\/assets\/index-[\w-]+\.js$/);
    assert.ok(page.sheetRules.some((n) => n > 0), `a style sheet with rules, got ${page.sheetRules}`);
    assert.deepEqual(page.innerSize, [1024, 720]);
  });

  test('the module ran its start-up: document title set, date badge filled', async () => {
    const shown = await waitFor(
      async () => {
        const s = await evaluate(app.driver, () => ({
          title: document.title,
          badge: document.getElementById('dateBadge')?.textContent ?? null,
        }));
        return s.title === DOCUMENT_TITLE && s.badge && !s.badge.includes('加载中') ? s : false;
      },
      { what: 'the start-up sequence to set the title and the date badge' },
    );
    assert.match(shown.badge, /^📅 \d{4}-\d{2}-\d{2} /);
  });

  test('a local-storage value survives closing and restarting the process', async () => {
    const key = 'qingribu_e2e_probe_v1';
    const value = JSON.stringify({ text: '读书 "30" 页 & <b>', at: Math.random() });
    await evaluate(app.driver, (k, v) => localStorage.setItem(k, v), key, value);

    await app.restart();

    const stored = await evaluate(app.driver, (k) => localStorage.getItem(k), key);
    assert.equal(stored, value);
    assert.equal(await app.driver.getCurrentUrl(), APP_URL);
  });
});
