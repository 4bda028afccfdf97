// The reading tab and the focus timer in Chromium, with the date fixed by the page clock: the entry
// that finishes a plan, the exported file, and how both tabs look in a wide and a small window.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { screenshotPath, startBrowserSession } from './helpers/browser-session.mjs';

// Thursday 2026-08-06, 07:30 local time.
const MORNING = new Date(2026, 7, 6, 7, 30, 0);
const STORAGE = {
  qingribu_profile_v1: JSON.stringify({ name: '小明' }),
  qingribu_readingplans_v1: JSON.stringify([
    { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' },
    { id: 'book2', name: '西游记少儿版', mode: 'chapters', daily: 2, total: 40, startDate: '2026-08-01' },
    { id: 'book3', name: '小王子 "插图版", 第二册', mode: 'time', daily: 20, total: 300, startDate: '2026-07-20', finishDate: '2026-08-02' },
  ]),
  qingribu_reading_v1: JSON.stringify([
    { bookId: 'book2', date: '2026-08-03', amount: 30 },
    { bookId: 'book1', date: '2026-08-04', amount: 45 },
    { bookId: 'book3', date: '2026-08-01', amount: 60 },
  ]),
};

let session;
before(async () => { session = await startBrowserSession(); });
after(() => session?.close());

async function openTab(tab, { width = 1024, height = 720 } = {}) {
  const page = await session.openPage({ storage: STORAGE, width, height });
  await page.clock.install({ time: MORNING });
  await page.reload();
  await page.click(`.nav-btn[data-tab="${tab}"]`);
  return page;
}

const texts = (page, selector) => page.locator(selector).allTextContents();

test('the entry that reaches the total moves the plan to the finished cards and out of the select', async () => {
  const page = await openTab('read');
  assert.deepEqual(await texts(page, '#readBook option'), ['选择书名', '父与子', '西游记少儿版']);
  await page.selectOption('#readBook', 'book2');
  assert.equal(await page.locator('#readHint').textContent(), '计量单位：章回 · 每日目标 2章回 · 总目标 40章回');

  // The field's own minimum refuses 0 before the page sees anything.
  await page.fill('#readAmount', '0');
  await page.click('#readForm button[type="submit"]');
  assert.equal(await page.$eval('#readAmount', (el) => el.validity.rangeUnderflow), true);
  assert.equal(await page.locator('#readLogList .read-log-item').count(), 3);

  await page.fill('#readAmount', '10');
  await page.fill('#readDate', '2026-08-05');
  await page.click('#readForm button[type="submit"]');
  assert.deepEqual(await texts(page, '#readingDone .done-name'), ['🎉 西游记少儿版 ↩ 撤标', '🎉 小王子 "插图版", 第二册 ↩ 撤标']);
  assert.deepEqual(await texts(page, '#readingNow .rn-name'), ['📖 父与子']);
  assert.deepEqual(await texts(page, '#readBook option'), ['选择书名', '父与子']);
  assert.equal(await page.locator('#doneCountTag').textContent(), '2 本');
  assert.equal(await page.inputValue('#readAmount'), '');
  assert.equal(await page.inputValue('#readDate'), '2026-08-06');
  const plans = await page.evaluate(() => JSON.parse(localStorage.getItem('qingribu_readingplans_v1')));
  assert.deepEqual([plans[1].total, plans[1].finishDate], [-40, '2026-08-05']);
  assert.deepEqual(page.errors, []);
});

test('export downloads the log as a CSV file with a BOM, named with the local date', async () => {
  const page = await openTab('read');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#exportReadLog')]);
  assert.equal(download.suggestedFilename(), '阅读记录_20260806.csv');
  const bytes = await readFile(await download.path());
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  assert.equal(
    bytes.subarray(3).toString('utf8'),
    '"日期","书名","计量","当日进度"\n"2026-08-04","父与子","页","45"\n' +
      '"2026-08-03","西游记少儿版","章回","30"\n"2026-08-01","小王子 ""插图版"", 第二册","分钟","60"',
  );
  assert.deepEqual(page.errors, []);
});

// A quoted cell that begins with = + - @, a tab or a carriage return is still run as a formula by
// spreadsheets; such book names were written only quoted.
test('cells a spreadsheet would run as formulas are written with an apostrophe before them', async () => {
  const names = ['=HYPERLINK("http://x","y")', "+cmd|' /C calc'!A0", '@SUM(1+1)', '-2+3', '\t=1+1', '\r=1+1', '普通的书 =1', "'已有撇号"];
  const plans = names.map((name, i) => ({ id: `f${i}`, name, mode: 'pages', daily: 1, total: 1000, startDate: '2026-08-01' }));
  const log = plans.map((plan, i) => ({ bookId: plan.id, date: `2026-08-0${(i % 5) + 1}`, amount: i + 1 }));
  log.push({ bookId: '=gone', date: '2026-08-01', amount: -7 });
  const page = await session.openPage({
    storage: { ...STORAGE, qingribu_readingplans_v1: JSON.stringify(plans), qingribu_reading_v1: JSON.stringify(log) },
    contextOptions: { acceptDownloads: true },
  });
  await page.click('.nav-btn[data-tab="read"]');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#exportReadLog')]);
  const rows = parseCsv((await readFile(await download.path(), 'utf8')).replace(/^\ufeff/, ''));
  assert.deepEqual(rows[0], ['日期', '书名', '计量', '当日进度']);
  const shown = new Map(rows.slice(1).map(([, name, , amount]) => [amount, name]));
  const expected = new Map(names.map((name, i) => [String(i + 1), /^[=+\-@\t\r]/.test(name) ? `'${name}` : name]));
  for (const [amount, name] of expected) assert.equal(shown.get(amount), name, name);
  assert.equal(shown.get("'-7"), "未知书(=gone)", 'a negative amount is guarded too; the fallback name begins with no formula sign');
  for (const row of rows.slice(1)) for (const cell of row) assert.doesNotMatch(cell, /^[=+\-@\t\r]/, cell);
  assert.deepEqual(page.errors, []);
});

// Quoted CSV as written: fields in double quotes, a doubled quote inside, rows split by LF.
function parseCsv(text) {
  const rows = [[]];
  let at = 0;
  while (at < text.length) {
    if (text[at] !== '"') throw new Error(`unquoted field at ${at}`);
    let field = '';
    at += 1;
    for (;;) {
      const quote = text.indexOf('"', at);
      field += text.slice(at, quote);
      at = quote + 1;
      if (text[at] === '"') {
        field += '"';
        at += 1;
      } else break;
    }
    rows.at(-1).push(field);
    if (text[at] === '\n') rows.push([]);
    at += 1;
  }
  return rows;
}

test('the timer counts down while another tab is shown', async () => {
  const page = await openTab('timer');
  assert.equal(await page.locator('#timerMode').textContent(), '📚 专注时间（25分钟）');
  await page.click('#timerStart');
  await page.clock.runFor(3000);
  await page.click('.nav-btn[data-tab="read"]');
  await page.clock.runFor(62000);
  await page.click('.nav-btn[data-tab="timer"]');
  assert.equal(await page.locator('#timerDisplay').textContent(), '23:55');
  await page.click('#timerPause');
  assert.deepEqual(
    await page.$$eval('.timer-btns button', (buttons) => buttons.map((b) => b.disabled)),
    [false, true, false],
  );
});

// The wall clock set back or forward while a period runs: it once read 84:48 after an hour back,
// and ended at once after an hour forward.
test('a running period keeps its length when the system clock is set back or forward', async (t) => {
  for (const [name, shiftMs] of [['back one hour', -3600_000], ['forward one hour', 3600_000]]) {
    await t.test(name, async () => {
      const page = await openTab('timer');
      await page.click('#timerStart');
      await page.clock.runFor(10_000);
      await page.clock.setSystemTime(MORNING.getTime() + 10_000 + shiftMs);
      await page.clock.runFor(1000);
      assert.equal(await page.locator('#timerDisplay').textContent(), '24:49');
    });
  }
});

test('screenshots of both tabs, wide and small', async () => {
  for (const [width, height] of [[1024, 720], [360, 480]]) {
    for (const tab of ['timer', 'read']) {
      const page = await openTab(tab, { width, height });
      if (tab === 'timer') {
        await page.click('#timerStart');
        await page.clock.runFor(83000);
      }
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
      assert.ok(overflow <= 0, `${tab} at ${width}×${height} scrolls sideways by ${overflow}px`);
      await page.screenshot({ path: screenshotPath(`${tab}-${width}x${height}`), fullPage: true });
      assert.deepEqual(page.errors, []);
    }
  }
});
