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

// Buttons repeated once a row say which row they act on: a screen reader going from button to
// button hears which milestone or book, as a sighted user sees it beside the button.
describe('repeated buttons name their row', () => {
  // [tab, rows, the row's own name, the button]
  const LISTS = [
    ['check', '#milestoneCheckList .milestone', '.m-name', 'button'],
    ['today', '#milestoneList .milestone', '.m-name', 'button'],
    ['read', '#readingNow .rn-item', '.rn-name', '.rn-done-btn'],
    ['read', '#readingDone .done-card', '.done-name', '.done-undo'],
    ['read', '#readLogList .read-log-item', '.rl-book', '.del'],
  ];
  test('milestones of the check tab and Today, books in progress and finished', async () => {
    // Two books in progress and two finished, a name with mark-up characters, three log entries.
    const plans = [
      { id: 'p1', name: '西游记 <少儿版> & "插图"', mode: 'chapters', total: 40, daily: 2, startDate: '2026-12-01' },
      { id: 'p2', name: '父与子', mode: 'pages', total: 200, daily: 15, startDate: '2026-12-01' },
      { id: 'p3', name: '小王子', mode: 'pages', total: 20, daily: 5, startDate: '2026-12-01', finishDate: '2026-12-10' },
      { id: 'p4', name: '草房子', mode: 'pages', total: 30, daily: 5, startDate: '2026-12-01', finishDate: '2026-12-12' },
    ];
    const page = await openThemed('warm');
    const log = [
      { bookId: 'p1', date: '2026-12-17', amount: 2 },
      { bookId: 'p2', date: '2026-12-18', amount: 15 },
      { bookId: 'p2', date: '2026-12-19', amount: 15 },
    ];
    await page.evaluate(([value, entries]) => {
      localStorage.setItem('qingribu_readingplans_v1', value);
      localStorage.setItem('qingribu_reading_v1', entries);
    }, [JSON.stringify(plans), JSON.stringify(log)]);
    await page.reload();
    await page.waitForSelector('#themeBtns .theme-btn');
    const faults = [];
    for (const [tab, rows, own, button] of LISTS) {
      await openTab(page, tab);
      const found = await page.$$eval(rows, (all, [ownSel, buttonSel]) => all.map((row) => ({
        // The name without the mark before it (📖, 🎉, ⏳) and the button inside it.
        own: row.querySelector(ownSel).textContent.replace(row.querySelector(buttonSel).textContent, '').trim().replace(/^[^\p{L}\p{N}]+/u, ''),
        visible: row.querySelector(buttonSel).textContent.trim(),
      })), [own, button]);
      if (found.length < 2) faults.push(`${rows}: only ${found.length} rows`);
      // The names as the browser's accessibility tree computes them.
      const names = [];
      for (let i = 0; i < found.length; i += 1) {
        const snapshot = await page.locator(rows).nth(i).locator(button).ariaSnapshot();
        names.push(/- button "(.*)"/.exec(snapshot)?.[1].replace(/\\"/g, '"') ?? snapshot);
      }
      found.forEach(({ own: name, visible }, i) => {
        // A label of words is part of the name (a mark such as ✕ need not be).
        if (/[\p{L}\p{N}]/u.test(visible) && !names[i].includes(visible)) faults.push(`${rows} ${i}: the name "${names[i]}" leaves out the label "${visible}"`);
        if (!names[i].includes(name)) faults.push(`${rows} ${i}: the name "${names[i]}" does not say "${name}"`);
      });
      if (new Set(names).size !== names.length) faults.push(`${rows}: names repeat: ${names.join(' | ')}`);
    }
    assert.deepEqual(faults, []);
  });
});

// The header's white text on its gradient, which axe does not measure: the contrast of each text
// against what lies under it at either end of the gradient (the translucent badges laid over it),
// in every theme: 4.5:1, or 3:1 for large text (24 px, or 18.66 px bold).
describe('header text on the theme gradient', () => {
  function headerContrasts() {
    const parse = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return { r, g, b, a };
    };
    const over = (top, under) => ({
      r: top.r * top.a + under.r * (1 - top.a),
      g: top.g * top.a + under.g * (1 - top.a),
      b: top.b * top.a + under.b * (1 - top.a),
      a: 1,
    });
    const luminance = ({ r, g, b }) => {
      const lin = (c) => { const s = c / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
      return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    const ratio = (x, y) => {
      const [hi, lo] = [luminance(x), luminance(y)].sort((p, q) => q - p);
      return (hi + 0.05) / (lo + 0.05);
    };
    const header = document.getElementById('app-header');
    const stops = getComputedStyle(header).backgroundImage.match(/rgba?\([^)]*\)/g).map(parse);
    const out = [];
    for (const el of header.querySelectorAll('.header-title, #subTitle, #dateBadge, .clock')) {
      if (el.getClientRects().length === 0) continue;
      const style = getComputedStyle(el);
      let opacity = 1;
      const layers = [];
      for (let a = el; a && a !== header; a = a.parentElement) {
        opacity *= Number(getComputedStyle(a).opacity);
        const bg = parse(getComputedStyle(a).backgroundColor);
        if (bg.a > 0) layers.unshift(bg);
      }
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      const colour = parse(style.color);
      colour.a *= opacity;
      stops.forEach((stop, i) => {
        const under = layers.reduce((base, layer) => over(layer, base), stop);
        out.push({ what: `${el.id || el.className} at stop ${i + 1}`, ratio: ratio(over(colour, under), under), needed: large ? 3 : 4.5 });
      });
    }
    return out;
  }

  for (const theme of THEMES) {
    for (const [width, height] of [[1024, 720], [360, 640], [640, 360]]) {
      test(`${theme} theme at ${width}×${height}: the title, profile line, date badge and clock`, async () => {
        const page = await openThemed(theme, { width, height });
        const found = await page.evaluate(headerContrasts);
        assert.ok(found.length >= 6, JSON.stringify(found));
        const low = found.filter(({ ratio, needed }) => ratio < needed).map(({ what, ratio, needed }) => `${what}: ${ratio.toFixed(2)} < ${needed}`);
        assert.deepEqual(low, []);
      });
    }
  }
});
