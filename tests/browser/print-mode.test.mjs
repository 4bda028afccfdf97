// Print mode: with body.printing-module only the print sheet prints; without it the screen
// layout prints unchanged; on screen the sheet never shows.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';

const NAMED = { qingribu_profile_v1: JSON.stringify({ name: '小明' }) };
const SHEET = `
  <div class="pm-header"><img class="pm-logo" src="./assets/icons/icon-192.png" alt=""><span class="pm-brand">晴日簿</span></div>
  <div class="pm-block"><h2 class="pm-title">小明 的每日任务</h2>
    <table class="pm-table"><thead><tr><th>任务</th><th>目标</th></tr></thead>
    <tbody><tr><td>口算</td><td>1页</td></tr><tr><td>练字</td><td>1页</td></tr></tbody></table></div>
  <div class="pm-footer">晴日簿 · 数据保存在本浏览器（设置与记录）</div>`;

let session;
let page;
before(async () => {
  session = await startBrowserSession();
  page = await session.openPage({ width: 1024, height: 768, storage: NAMED });
  await page.waitForSelector('#themeBtns .theme-btn');
  await page.evaluate((html) => {
    document.getElementById('printModuleArea').innerHTML = html;
    document.getElementById('footerHtml').innerHTML = '<div>credits</div>';
  }, SHEET);
});
after(() => session?.close());

// Which of the page's parts take up space in the current media and body classes.
function shownParts(printing) {
  return page.evaluate((on) => {
    document.body.classList.toggle('printing-module', on);
    const parts = { header: '#app-header', nav: '#app-nav', main: '#app-main', footer: 'footer', credits: '#footerHtml',
      sheet: '#printModuleArea', spacer: '.nav-bottom-spacer' };
    return Object.entries(parts).filter(([, s]) => {
      const el = document.querySelector(s);
      return el.getClientRects().length > 0 && el.getBoundingClientRect().height > 0;
    }).map(([name]) => name);
  }, printing);
}

describe('print mode', () => {
  const cases = [
    { media: 'screen', printing: false, shown: ['header', 'nav', 'main', 'footer', 'credits', 'spacer'] },
    { media: 'screen', printing: true, shown: ['header', 'nav', 'main', 'footer', 'spacer'] },
    { media: 'print', printing: false, shown: ['header', 'nav', 'main', 'footer', 'credits', 'spacer'] },
    { media: 'print', printing: true, shown: ['sheet'] },
  ];
  for (const c of cases) {
    test(`${c.media}${c.printing ? ' with printing-module' : ''} shows ${c.shown.join(', ')}`, async () => {
      await page.emulateMedia({ media: c.media });
      assert.deepEqual(await shownParts(c.printing), c.shown);
    });
  }

  test('the sheet is a block of its own with the table look', async () => {
    await page.emulateMedia({ media: 'print' });
    await shownParts(true);
    const look = await page.evaluate(() => {
      const css = (s, p) => getComputedStyle(document.querySelector(s))[p];
      return {
        display: css('#printModuleArea', 'display'),
        collapse: css('.pm-table', 'borderCollapse'),
        cell: [css('.pm-table td', 'paddingTop'), css('.pm-table td', 'paddingLeft'), css('.pm-table td', 'borderTopColor')],
        head: css('.pm-table th', 'backgroundColor'),
        logo: [css('.pm-logo', 'width'), css('.pm-logo', 'borderTopLeftRadius')],
        block: css('.pm-block', 'breakInside'),
      };
    });
    assert.deepEqual(look, {
      display: 'block',
      collapse: 'collapse',
      cell: ['6px', '10px', 'rgb(204, 204, 204)'],
      head: 'rgb(254, 243, 199)',
      logo: ['40px', '10px'],
      block: 'avoid',
    });
    await page.screenshot({ path: screenshotPath('print-module-sheet'), fullPage: true });
    await page.emulateMedia({ media: 'screen' });
    await shownParts(false);
  });
});
