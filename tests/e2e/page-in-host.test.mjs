// The page as the real host shows it: Chinese text and colour emoji on screen, the chosen theme
// across a restart, a reminder reaching the desktop's notification server with its tone, and the
// module sheet printed to a PDF file.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, rm, stat } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { showFixture } from './helpers/page-fixtures.mjs';
import { colourfulness, crop, decodePng, inkPixels } from './helpers/png.mjs';
import { notifications, waitFor } from './helpers/session.mjs';
import { saveScreenshot } from './helpers/screenshot.mjs';

const run = promisify(execFile);
const root = fileURLToPath(new URL('../../', import.meta.url));
const PRINTS = `${root}artifacts/print`;
const PRINTED_PDF = `${PRINTS}/host-module-sheet.pdf`;

async function screenshot(driver, name) {
  return decodePng(await saveScreenshot(driver, name));
}

// Each selector's box in screenshot pixels.
async function boxesOf(driver, selectors) {
  return evaluate(
    driver,
    (list) =>
      list.map((selector) => {
        const element = document.querySelector(selector);
        if (!element) return null;
        const r = element.getBoundingClientRect();
        const k = window.devicePixelRatio || 1;
        return { x: r.left * k, y: r.top * k, width: r.width * k, height: r.height * k };
      }),
    selectors,
  );
}

async function cssVar(driver, name) {
  return evaluate(driver, (n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
}

describe('the page in the real host', () => {
  let app;
  before(async () => {
    // Test builds print window.print() into this file instead of opening the print dialog.
    process.env.QINGRIBU_PRINT_TO_FILE = PRINTED_PDF;
    app = await launchApp({ profile: { name: '小明' } });
  });
  after(async () => {
    await app?.close();
  });

  test('the start view draws Chinese text and colour emoji', async () => {
    const { driver } = app;
    await waitFor(
      async () =>
        evaluate(driver, async () => {
          await document.fonts.ready;
          const imagesLoaded = [...document.images].every((image) => image.complete);
          return imagesLoaded && Boolean(document.getElementById('clock')?.textContent);
        }),
      { what: 'the start view with its clock, fonts and images' },
    );
    const start = await screenshot(driver, 'host-start.png');
    const [tomato, label] = await boxesOf(driver, [
      '.nav-btn[data-tab="timer"] .n-icon',
      '.nav-btn[data-tab="timer"] .n-label',
    ]);
    assert.ok(tomato && label, 'the timer tab button with its icon and label');
    const icon = colourfulness(crop(start, tomato));
    assert.ok(icon.hueSectors >= 2, `the 🍅 icon in colour, got ${JSON.stringify(icon)}`);
    const labelSize = await evaluate(
      driver,
      () => parseFloat(getComputedStyle(document.querySelector('.nav-btn[data-tab="timer"] .n-label')).fontSize),
    );
    // 番茄钟: three full-width ideographs.
    assert.ok(Math.abs(label.width - 3 * labelSize) <= 0.1 * 3 * labelSize, `label 番茄钟 ${label.width}px wide`);
  });

  test('ideographs have their own glyphs, one em wide each, in the page fonts', async () => {
    const { driver } = app;
    // Black on white in the body's font list; a missing-glyph box would look alike for every
    // character and seldom be one em wide.
    const style = 'display:inline-block;color:#000;background:#fff;line-height:1.2;margin:4px';
    await showFixture(
      driver,
      `<span id="cjkRun" style="${style};font-size:40px">晴日簿作息表提醒</span><br>` +
        `<span id="cjkThin" style="${style};font-size:96px">一</span>` +
        `<span id="cjkDense" style="${style};font-size:96px">醒</span>`,
    );
    const image = await screenshot(driver, 'host-cjk.png');
    const [run8, thin, dense] = await boxesOf(driver, ['#cjkRun', '#cjkThin', '#cjkDense']);
    const k = await evaluate(driver, () => window.devicePixelRatio || 1);
    assert.ok(Math.abs(run8.width - 8 * 40 * k) <= 8 * 40 * k * 0.04, `eight ideographs at 40px: ${run8.width}px wide`);
    const thinInk = inkPixels(crop(image, thin));
    const denseInk = inkPixels(crop(image, dense));
    assert.ok(thinInk > 50, `一 leaves ink (${thinInk} px)`);
    assert.ok(denseInk > 2.5 * thinInk, `醒 (${denseInk} px of ink) is far denser than 一 (${thinInk} px)`);
  });

  test('emoji are drawn in colour, those DejaVu also has in black and white included', async () => {
    const { driver } = app;
    // 🌅 and ⏰ exist only in the colour face. The bare pencil (U+270F) and sun (U+2600), with no
    // emoji selector after them, are also in DejaVu, which draws them in black: the page's font
    // list must still pick the colour face for them.
    const cases = [
      { id: 'emojiSunrise', text: '🌅', minSectors: 3 },
      { id: 'emojiAlarm', text: '⏰', minSectors: 1 },
      { id: 'emojiPencil', text: '\u270F', minSectors: 1 },
      { id: 'emojiSun', text: '\u2600', minSectors: 1 },
    ];
    await showFixture(
      driver,
      cases
        .map((c) => `<span id="${c.id}" style="display:inline-block;font-size:96px;line-height:1.2;color:#000">${c.text}</span>`)
        .join(' '),
    );
    const image = await screenshot(driver, 'host-emoji.png');
    const boxes = await boxesOf(driver, cases.map((c) => `#${c.id}`));
    cases.forEach((c, i) => {
      const seen = colourfulness(crop(image, boxes[i]));
      assert.ok(
        seen.colouredShare > 0.1 && seen.hueSectors >= c.minSectors,
        `${c.text} drawn in colour (at least ${c.minSectors} hues), got ${JSON.stringify(seen)}`,
      );
    });
    await showFixture(driver, '');
  });

  test('every tab fits the window at 1024×720 and 360×480, with screenshots to look at', async () => {
    const { driver } = app;
    for (const [width, height] of [[1024, 720], [360, 480]]) {
      await driver.manage().window().setRect({ width, height });
      await waitFor(async () => (await evaluate(driver, () => innerWidth)) === width, { what: `a ${width} px wide window` });
      for (const tab of ['today', 'check', 'timer', 'read', 'settings']) {
        await driver.findElement(By.css(`.nav-btn[data-tab="${tab}"]`)).click();
        const wide = await evaluate(driver, () => {
          window.scrollTo(0, 0);
          return document.documentElement.scrollWidth - innerWidth;
        });
        assert.ok(wide <= 0, `${tab} at ${width}×${height} is ${wide} px wider than the window`);
        await screenshot(driver, `host-${tab}-${width}x${height}.png`);
      }
    }
    await driver.findElement(By.css('.nav-btn[data-tab="today"]')).click();
    await driver.manage().window().setRect({ width: 1024, height: 720 });
  });

  test('the chosen theme is in force again after a restart', async () => {
    await app.driver.findElement(By.css('.theme-btn[data-theme="cool"]')).click();
    const shown = async () => ({
      active: await evaluate(app.driver, () => [...document.querySelectorAll('.theme-btn.active')].map((b) => b.dataset.theme)),
      bg: await cssVar(app.driver, '--bg'),
      bodyBackground: await evaluate(app.driver, () => getComputedStyle(document.body).backgroundColor),
    });
    const expected = { active: ['cool'], bg: '#f0f9ff', bodyBackground: 'rgb(240, 249, 255)' };
    assert.deepEqual(await shown(), expected, 'at once');

    await app.restart();
    await waitFor(async () => (await evaluate(app.driver, () => document.querySelectorAll('.theme-btn').length)) === 3, {
      what: 'the theme buttons to be drawn',
    });
    assert.deepEqual(await shown(), expected, 'after the restart');
  });

  test('a reminder due this minute reaches the notification server and sounds its tone', async () => {
    const { driver } = app;
    // Far enough from the minute's end that the reload lands in the same minute.
    const seconds = await evaluate(driver, () => new Date().getSeconds());
    if (seconds > 50) await new Promise((resolve) => setTimeout(resolve, (61 - seconds) * 1000));
    const content = `喝水 e2e ${Math.random().toString(36).slice(2, 8)}`;
    const time = await evaluate(
      driver,
      (text) => {
        const at = new Date();
        const hhmm = `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`;
        localStorage.setItem(
          'qingribu_alarms_v1',
          JSON.stringify([{ time: hhmm, content: text, enabled: true, repeat: 'daily' }]),
        );
        return hhmm;
      },
      content,
    );
    await driver.navigate().refresh();

    const note = await waitFor(async () => (await notifications()).find((n) => n.title === `⏰ ${content}`), {
      timeoutMs: 15000,
      what: `the notification of the ${time} reminder`,
    });
    assert.equal(note.body, `提醒时间 ${time}`);
    const state = await waitFor(async () => evaluate(driver, () => window.__alarmCtx?.state), {
      what: 'the tone’s audio context',
    });
    assert.equal(state, 'running');
  });

  test('printing the ticked modules writes only their sheet into the PDF, then leaves print mode', async () => {
    const { driver } = app;
    await rm(PRINTED_PDF, { force: true });
    await mkdir(PRINTS, { recursive: true });
    await driver.findElement(By.css('.nav-btn[data-tab="settings"]')).click();
    const wanted = { printSchedule: true, printTasks: false, printMilestones: true };
    for (const [id, ticked] of Object.entries(wanted)) {
      const box = await driver.findElement(By.id(id));
      if ((await box.isSelected()) !== ticked) await box.click();
      assert.equal(await box.isSelected(), ticked, id);
    }
    await driver.findElement(By.id('printModuleBtn')).click();

    await waitFor(async () => (await stat(PRINTED_PDF).catch(() => null))?.size > 0, {
      timeoutMs: 20000,
      what: `the PDF at ${PRINTED_PDF}`,
    });
    const text = await waitFor(
      async () => {
        const { stdout } = await run('pdftotext', ['-enc', 'UTF-8', PRINTED_PDF, '-']);
        return stdout.includes('的短期里程碑') && stdout;
      },
      { timeoutMs: 10000, what: 'a complete PDF' },
    );
    const flat = text.replace(/\s+/g, ' ');
    const footer = await evaluate(driver, () => document.querySelector('footer').textContent.trim().replace(/\s+/g, ' '));
    assert.ok(footer, 'the page has footer text for the sheet');
    for (const wantedText of ['晴日簿', '小明 的作息表', '起床、洗漱、早餐', '小明 的短期里程碑', footer]) {
      assert.ok(flat.includes(wantedText), `the sheet holds "${wantedText}":\n${text}`);
    }
    // Neither the unticked module nor the page around the sheet is printed.
    for (const unwanted of ['的每日任务', '打印选中内容', '保存设置']) {
      assert.ok(!flat.includes(unwanted), `the sheet lacks "${unwanted}":\n${text}`);
    }
    await waitFor(async () => !(await evaluate(driver, () => document.body.classList.contains('printing-module'))), {
      what: 'the page to leave print mode after printing',
    });
  });
});
