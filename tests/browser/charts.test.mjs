// The charts in Chromium: the holiday calendar by keyboard and pointer, its filter and year
// chooser; the charts fitting their cards at 1024×720 and 360×480 with no axe violation in any
// theme; the summer report printed as one A4 page. Screenshots (the calendar, the reading lines,
// the printed report rendered from its PDF) go to artifacts/screenshots/charts-*.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openTab, screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';
import { axeViolations } from './helpers/axe.mjs';
import { findOverflows } from './helpers/fit-guard.mjs';
import { SUMMER_STORAGE, SUMMER_TODAY } from '../fixtures/summer-records.js';

const THEMES = ['warm', 'cool', 'hi'];
const SIZES = [[1024, 720], [360, 480]];
const BOXES = '.card, #app-header';

let session;
let scratch;
before(async () => {
  session = await startBrowserSession();
  scratch = mkdtempSync(path.join(tmpdir(), 'qingribu-charts-'));
});
after(async () => {
  await session?.close();
  rmSync(scratch, { recursive: true, force: true });
});

async function openSummer({ width = 1024, height = 720, theme = 'warm' } = {}) {
  const page = await session.openPage({
    width,
    height,
    storage: { ...SUMMER_STORAGE, undefined: JSON.stringify(theme) },
    contextOptions: { reducedMotion: 'reduce' },
  });
  await page.clock.install({ time: SUMMER_TODAY });
  await page.reload();
  await page.waitForSelector('#themeBtns .theme-btn');
  return page;
}

const focusedCell = (page) => page.evaluate(() => {
  const cell = document.activeElement;
  const tip = document.getElementById('calTip');
  return {
    date: cell.getAttribute('data-date'),
    label: cell.getAttribute('aria-label'),
    tabbable: [...document.querySelectorAll('#calGrid .cal-cell')].filter((c) => c.getAttribute('tabindex') === '0').map((c) => c.getAttribute('data-date')),
    tip: tip.hidden ? null : tip.textContent,
  };
});

describe('holiday calendar', () => {
  test('arrow keys move by day and week, Home and End to the ends; the focused cell shows its label', async () => {
    const page = await openSummer();
    await openTab(page, 'check');
    await page.focus('#calGrid .cal-cell[tabindex="0"]');
    const start = await focusedCell(page);
    assert.equal(start.date, '2026-08-05');
    assert.deepEqual(start.tabbable, ['2026-08-05']);
    assert.equal(start.label, '8月5日 周三 · 4 / 4 项完成 · 今天');
    assert.equal(start.tip, start.label);
    const moves = [
      ['ArrowUp', '2026-08-04'],
      ['ArrowLeft', '2026-07-28'],
      ['ArrowDown', '2026-07-29'],
      ['ArrowRight', '2026-08-05'],
      ['ArrowRight', '2026-08-05'], // no day after today: the focus stays
      ['Home', '2026-06-01'],
      ['ArrowLeft', '2026-06-01'],
      ['End', '2026-08-05'],
    ];
    for (const [key, date] of moves) {
      await page.keyboard.press(key);
      const now = await focusedCell(page);
      assert.equal(now.date, date, key);
      assert.deepEqual(now.tabbable, [date], `${key}: one cell in the Tab order`);
      assert.equal(now.tip, now.label, `${key}: the label shows the focused cell`);
    }
    await page.keyboard.press('Escape');
    assert.equal((await focusedCell(page)).tip, null, 'Escape puts the label away');
    // The focus leaves and comes back to the cell it left.
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    assert.equal((await focusedCell(page)).date, '2026-08-05');
    assert.deepEqual(page.errors.map(String), []);
  });

  test('hovering a cell shows its label; the filter and the year chooser redraw the calendar', async () => {
    const page = await openSummer();
    await openTab(page, 'check');
    await page.hover('#calGrid .cal-cell[data-date="2026-07-29"]');
    assert.equal(await page.textContent('#calTip'), await page.getAttribute('#calGrid .cal-cell[data-date="2026-07-29"]', 'aria-label'));
    const tipInside = await page.evaluate(() => {
      const tip = document.getElementById('calTip').getBoundingClientRect();
      const card = document.getElementById('holidayCard').getBoundingClientRect();
      return tip.left >= card.left && tip.right <= card.right;
    });
    assert.ok(tipInside, 'the label stays inside the card');

    await page.selectOption('#calFilter', 'read');
    assert.match(await page.getAttribute('#calGrid svg', 'aria-label'), /（阅读）$/);
    assert.match(await page.getAttribute('#calGrid .cal-cell[data-date="2026-08-05"]', 'aria-label'), /1 \/ 1 项完成/);
    assert.match(await page.textContent('#calFigures'), /完成这项/);

    assert.deepEqual(await page.$$eval('#calYear option', (o) => o.map((x) => x.textContent)), ['本期', '2026 年', '2025 年']);
    await page.selectOption('#calYear', '2025');
    const dates = await page.$$eval('#calGrid .cal-cell', (cells) => cells.map((c) => c.getAttribute('data-date')).sort());
    assert.deepEqual([dates[0], dates.at(-1), dates.length], ['2025-07-10', '2025-08-20', 42]);
    assert.deepEqual(page.errors.map(String), []);
  });
});

describe('the charts fit and pass axe', () => {
  for (const theme of THEMES) {
    test(`${theme} theme: check and reading tabs at 1024×720 and 360×480`, async () => {
      const faults = [];
      for (const [width, height] of SIZES) {
        const page = await openSummer({ width, height, theme });
        for (const tab of ['check', 'read']) {
          await openTab(page, tab);
          // The calendar's label shown, as a user hovering would see it.
          if (tab === 'check') await page.focus('#calGrid .cal-cell[tabindex="0"]');
          const where = `${theme} ${width}×${height} ${tab}`;
          faults.push(...(await page.evaluate(findOverflows, { boxes: BOXES })).map((f) => `${where}: ${f}`));
          faults.push(...(await axeViolations(page, where)));
          // As the window shows the chart once scrolled to it.
          await page.$eval(tab === 'check' ? '#calGrid' : '#readingPace', (chart) => chart.scrollIntoView({ block: 'center' }));
          await page.screenshot({ path: screenshotPath(`charts-${tab === 'check' ? 'calendar' : 'reading'}-${theme}-${width}x${height}`) });
        }
        assert.deepEqual(page.errors.map(String), []);
        await page.close();
      }
      assert.deepEqual(faults, []);
    });
  }
});

describe('summer report', () => {
  for (const theme of ['warm', 'hi']) {
    test(`${theme} theme: the report alone prints as one A4 page with its calendar, streaks, books and milestones`, async () => {
      for (const [width, height] of SIZES) {
        const page = await openSummer({ width, height, theme });
        await openTab(page, 'settings');
        await page.evaluate(() => { window.print = () => {}; });
        for (const box of ['#printSchedule', '#printTasks', '#printMilestones']) await page.uncheck(box);
        await page.check('#printSummary');
        await page.click('#printModuleBtn');
        await page.emulateMedia({ media: 'print' });
        const sheet = await page.evaluate(() => {
          const area = document.getElementById('printModuleArea');
          const svg = area.querySelector('.pm-cal svg');
          return {
            shown: getComputedStyle(area).display,
            title: area.querySelector('.pm-title').textContent,
            dates: area.querySelector('.pm-dates').textContent,
            cells: [...svg.querySelectorAll('.cal-steps path')].reduce((sum, path) => sum + (path.getAttribute('d').match(/M/g) ?? []).length, 0),
            tabbable: area.querySelectorAll('[tabindex]').length,
            svgInside: svg.getBoundingClientRect().right <= area.getBoundingClientRect().right + 0.5,
            tables: [...area.querySelectorAll('.pm-table tbody')].map((t) => [...t.rows].map((r) => r.cells[0].textContent)),
            notes: [...area.querySelectorAll('.pm-note')].map((n) => n.textContent),
          };
        });
        assert.deepEqual(sheet, {
          shown: 'block',
          title: '小明 的暑假总结',
          dates: '2026-06-01 至 2026-08-05 · 共 66 天 · 49 天有打卡',
          cells: 66,
          tabbable: 0,
          svgInside: true,
          tables: [['昆虫记'], ['2026-07-15', '2026-08-01']],
          notes: ['这段时间共读了 530 页 · 42 章'],
        });
        const overflow = await page.evaluate(findOverflows, { boxes: '#printModuleArea, .pm-table th, .pm-table td' });
        assert.deepEqual(overflow, []);
        const pdf = path.join(scratch, `report-${theme}-${width}.pdf`);
        writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
        const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
        assert.match(info, /^Pages:\s+1$/m, 'one page');
        assert.match(info, /^Page size:\s+59[45]\.\d+ x 841\.\d+ pts \(A4\)/m);
        const png = screenshotPath(`charts-report-${theme}-${width}x${height}`);
        execFileSync('pdftoppm', ['-png', '-r', '80', '-singlefile', pdf, png.replace(/\.png$/, '')]);
        assert.deepEqual(page.errors.map(String), []);
        await page.close();
      }
    });
  }
});
