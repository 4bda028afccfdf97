// The reading tab on the page document: drawing, the book select's rebuild rule, mark done and
// undo (with an open settings draft), the entry form, deleting, clearing and exporting the log.
import { test, beforeEach, after, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft, getDraft, snapshotDraft } from '../../page/records/draft.js';
import { setClock } from '../../page/foundation/clock.js';
import { renderReadingTab } from '../../page/reading/reading-view.js';
import { MESSAGES, deleteLogEntry, wireReading } from '../../page/reading/reading-wiring.js';
import { logIndexOf, shownLogOf } from '../../page/reading/log-index.js';
import { sortedLog } from '../../page/reading/reading-log.js';
import { indexLog } from '../../page/reading/reading-progress.js';

const byId = (id) => document.getElementById(id);
const stored = (key) => JSON.parse(localStorage.getItem(key));
const PLANS_KEY = 'qingribu_readingplans_v1';
const LOG_KEY = 'qingribu_reading_v1';

const fatherAndSon = () => ({ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' });
const journey = () => ({ id: 'book2', name: '西游记 <少儿版> & "插图"', mode: 'chapters', daily: 2, total: 40, startDate: '2026-08-01' });

let dialogs;
let confirmAnswer;

function setUp({ plans = [fatherAndSon(), journey()], log = [] } = {}) {
  Object.assign(AppState, { readingPlans: plans, reading: log });
  renderReadingTab();
}

const options = () => [...byId('readBook').options].map((o) => [o.value, o.textContent]);
const inProgress = () => [...byId('readingNow').querySelectorAll('.rn-item')].map((item) => ({
  name: item.querySelector('.rn-name').textContent,
  meta: item.querySelector('.rn-meta').textContent,
  bar: item.querySelector('.progress-fill').style.width,
  sub: item.querySelector('.rn-sub').textContent,
}));
const finished = () => [...byId('readingDone').querySelectorAll('.done-card')].map((card) => ({
  name: card.querySelector('.done-name').textContent,
  meta: card.querySelector('.done-meta').innerHTML,
}));
const logRows = () => [...byId('readLogList').querySelectorAll('.read-log-item')].map((row) =>
  [...row.querySelectorAll('span')].map((s) => s.textContent).join('|'));

function submitEntry({ book, amount, date }) {
  if (book !== undefined) {
    byId('readBook').value = book;
    byId('readBook').dispatchEvent(new window.Event('change', { bubbles: true }));
  }
  if (amount !== undefined) byId('readAmount').value = amount;
  if (date !== undefined) byId('readDate').value = date;
  byId('readForm').requestSubmit();
}

beforeEach(() => {
  installDom();
  localStorage.clear();
  discardDraft();
  setClock(() => new Date(2026, 7, 6, 20, 0).getTime());
  dialogs = [];
  confirmAnswer = true;
  window.alert = (message) => dialogs.push(['alert', message]);
  window.confirm = (message) => {
    dialogs.push(['confirm', message]);
    return confirmAnswer;
  };
  byId('readDate').value = '2026-08-06';
  wireReading();
});
after(() => setClock(null));

test('plans in progress, the select, the empty finished list and the empty log', () => {
  setUp({ log: [{ bookId: 'book1', date: '2026-08-02', amount: 30 }] });
  assert.deepEqual(inProgress(), [
    { name: '📖 父与子', meta: '30 / 200 页（15%）', bar: '15%', sub: '每日目标 15页 · 总目标 200页 ✅ 标读完' },
    { name: '📖 西游记 <少儿版> & "插图"', meta: '0 / 40 章回（0%）', bar: '0%', sub: '每日目标 2章回 · 总目标 40章回 ✅ 标读完' },
  ]);
  assert.deepEqual(options(), [['', '选择书名'], ['book1', '父与子'], ['book2', '西游记 <少儿版> & "插图"']]);
  assert.equal(byId('readBook').dataset.built, '1');
  assert.equal(byId('readingDone').querySelector('.empty').textContent, '让读完的书越来越多吧，加油！📖');
  assert.equal(byId('doneCountTag').textContent, '0 本');
  assert.deepEqual(logRows(), ['08-02|父与子|+30页']);

  setUp({ plans: [], log: [] });
  assert.equal(byId('readingNow').innerHTML, '<div class="empty">还没有在读书，去设置页添加阅读计划吧～ 📚</div>');
  assert.equal(byId('readLogList').innerHTML, '<div class="empty">还没有记录</div>');
  assert.deepEqual(options(), [['', '选择书名']]);
});

test('the book select is rebuilt only when the number of plans in progress changes', () => {
  setUp();
  byId('readBook').value = 'book2';
  AppState.readingPlans[0].name = '父与子（新版）';
  renderReadingTab();
  assert.deepEqual(options().map(([, name]) => name), ['选择书名', '父与子', '西游记 <少儿版> & "插图"']);
  // Replaced by another plan: the count is the same, so the old option stays.
  AppState.readingPlans[0] = { id: 'book3', name: '草房子', total: 100 };
  renderReadingTab();
  assert.deepEqual(options().map(([value]) => value), ['', 'book1', 'book2']);
  // One more plan: rebuilt with the current names, the choice kept.
  AppState.readingPlans.push({ id: 'book4', name: '城南旧事' });
  renderReadingTab();
  assert.deepEqual(options(), [['', '选择书名'], ['book3', '草房子'], ['book2', '西游记 <少儿版> & "插图"'], ['book4', '城南旧事']]);
  assert.equal(byId('readBook').value, 'book2');
});

test('adding the entry that reaches the total finishes the plan in the same drawing, also in the draft', () => {
  setUp({ log: [{ bookId: 'book2', date: '2026-08-02', amount: 30 }] });
  snapshotDraft();
  submitEntry({ book: 'book2', amount: '10', date: '2026-08-05' });
  assert.deepEqual(dialogs, []);
  assert.deepEqual(stored(LOG_KEY), [
    { bookId: 'book2', date: '2026-08-02', amount: 30 },
    { bookId: 'book2', date: '2026-08-05', amount: 10 },
  ]);
  assert.deepEqual(inProgress().map((p) => p.name), ['📖 父与子']);
  assert.deepEqual(finished(), [{
    name: '🎉 西游记 <少儿版> & "插图" ↩ 撤标',
    meta: '起：2026-08-01<br>止：2026-08-05<br>耗时：5 天',
  }]);
  assert.equal(byId('doneCountTag').textContent, '1 本');
  assert.deepEqual(options().map(([value]) => value), ['', 'book1']);
  assert.equal(stored(PLANS_KEY)[1].total, -40);
  assert.equal(stored(PLANS_KEY)[1].finishDate, '2026-08-05');
  assert.deepEqual([getDraft().readingPlans[1].total, getDraft().readingPlans[1].finishDate], [-40, '2026-08-05']);
  // The fields are ready for the next entry.
  assert.equal(byId('readAmount').value, '');
  assert.equal(byId('readDate').value, '2026-08-06');
});

test('the form: no book, no amount, then an entry with the date left empty', async (t) => {
  const cases = [
    ['no book chosen', { book: '', amount: '5' }, [['alert', MESSAGES.noBook]], null],
    ['no amount', { book: 'book1', amount: '' }, [['alert', MESSAGES.noAmount]], null],
    // The field's own minimum refuses it before the page sees the submission.
    ['an amount of 0', { book: 'book1', amount: '0' }, [], null],
    // Exponents are numbers to the field but no whole amount to the log ("1e3" was logged as 1).
    ['an amount written with an exponent', { book: 'book1', amount: '1e3' }, [['alert', MESSAGES.badAmount]], null],
    ['an amount past the field maximum', { book: 'book1', amount: '1e308' }, [], null],
    ['a date after today', { book: 'book1', amount: '5', date: '2099-12-31' }, [['alert', MESSAGES.futureDate]], null],
    ['a valid entry', { book: 'book1', amount: '12' }, [], [{ bookId: 'book1', date: '2026-08-06', amount: 12 }]],
    ['a valid entry on an earlier day', { book: 'book1', amount: '3', date: '2026-08-02' }, [], [{ bookId: 'book1', date: '2026-08-02', amount: 3 }]],
  ];
  for (const [name, entry, expectedDialogs, expectedLog] of cases) {
    await t.test(name, () => {
      setUp();
      submitEntry(entry);
      assert.deepEqual(dialogs, expectedDialogs);
      assert.deepEqual(stored(LOG_KEY), expectedLog);
      assert.equal(byId('readBook').value, entry.book);
    });
  }
});

test('the hint follows the chosen book and empties on the empty choice', () => {
  setUp({ plans: [fatherAndSon(), journey(), { id: 'b9', name: '无目标', mode: 'time', daily: 0 }] });
  const choose = (value) => {
    byId('readBook').value = value;
    byId('readBook').dispatchEvent(new window.Event('change', { bubbles: true }));
    return byId('readHint').textContent;
  };
  assert.equal(choose('book2'), '计量单位：章回 · 每日目标 2章回 · 总目标 40章回');
  assert.equal(choose('b9'), '计量单位：分钟 · 每日目标 -分钟 · 总目标 -分钟');
  assert.equal(choose(''), '');
});

test('mark done, undo and the finish again when the log still reaches the total', () => {
  setUp({ log: [{ bookId: 'book1', date: '2026-08-02', amount: 20 }] });
  snapshotDraft();
  byId('readingNow').querySelector('[data-markdone="book1"]').click();
  assert.deepEqual(finished(), [{ name: '🎉 父与子 ↩ 撤标', meta: '起：2026-08-01<br>止：2026-08-06<br>耗时：6 天' }]);
  assert.deepEqual(stored(PLANS_KEY)[0], { ...fatherAndSon(), finishDate: '2026-08-06' });
  assert.equal(getDraft().readingPlans[0].finishDate, '2026-08-06');

  byId('readingDone').querySelector('[data-unmark="book1"]').click();
  assert.deepEqual(inProgress().map((p) => p.name), ['📖 父与子', '📖 西游记 <少儿版> & "插图"']);
  assert.deepEqual(stored(PLANS_KEY)[0], { ...fatherAndSon(), finishDate: '', reopenedAt: 20 });
  assert.equal(getDraft().readingPlans[0].finishDate, '');

  // Finished by its log: undo makes the total positive and stays undone at the next drawings
  // (it once finished again at once, so the undo did nothing) until the log changes.
  AppState.reading.push({ bookId: 'book2', date: '2026-08-04', amount: 40 });
  renderReadingTab();
  assert.equal(getDraft().readingPlans[1].total, -40);
  byId('readingDone').querySelector('[data-unmark="book2"]').click();
  renderReadingTab();
  assert.deepEqual(finished(), []);
  assert.equal(stored(PLANS_KEY)[1].total, 40);
  assert.equal(getDraft().readingPlans[1].total, 40);
  byId('readAmount').value = '1';
  byId('readBook').value = 'book2';
  byId('readForm').requestSubmit();
  assert.deepEqual(finished().map((f) => f.meta), ['起：2026-08-01<br>止：2026-08-06<br>耗时：6 天']);
  assert.equal(stored(PLANS_KEY)[1].total, -40);
  assert.equal(stored(PLANS_KEY)[1].reopenedAt, undefined);

  // Ids that name no plan change nothing.
  localStorage.clear();
  byId('readingNow').insertAdjacentHTML('beforeend', '<button data-markdone="nope" id="n1"></button><button data-markdone="" id="n2"></button>');
  byId('n1').click();
  byId('n2').click();
  assert.equal(localStorage.getItem(PLANS_KEY), null);
});

// A total changed in Settings and not saved yet, then a log that reaches the stored total: the
// finish once wrote the stored total, negated, over the draft's (500 became -300).
test('an automatic finish changes only the finish fields of the draft\'s plan', () => {
  setUp({ plans: [{ ...fatherAndSon(), total: 300 }] });
  snapshotDraft().readingPlans[0].total = 500;
  submitEntry({ book: 'book1', amount: '300', date: '2026-08-05' });
  assert.deepEqual([stored(PLANS_KEY)[0].total, stored(PLANS_KEY)[0].finishDate], [-300, '2026-08-05']);
  assert.deepEqual([getDraft().readingPlans[0].total, getDraft().readingPlans[0].finishDate], [-500, '2026-08-05']);
});

test('deleting rows: the earlier of two same-date entries, then the top row', () => {
  const log = [
    { bookId: 'book1', date: '2026-08-03', amount: 1 },
    { bookId: 'book2', date: '2026-08-05', amount: 2 },
    { bookId: 'book1', date: '2026-08-03', amount: 3 },
    { bookId: 'old', date: '2026-07-30', amount: 4 },
  ];
  setUp({ log });
  assert.deepEqual(logRows(), ['08-05|西游记 <少儿版> & "插图"|+2章回', '08-03|父与子|+1页', '08-03|父与子|+3页', '07-30|未知书(old)|+4']);
  byId('readLogList').querySelector('[data-logidx="1"]').click();
  assert.deepEqual(stored(LOG_KEY).map((e) => e.amount), [2, 3, 4]);
  byId('readLogList').querySelector('[data-logidx="0"]').click();
  assert.deepEqual(stored(LOG_KEY).map((e) => e.amount), [3, 4]);
  assert.deepEqual(logRows(), ['08-03|父与子|+3页', '07-30|未知书(old)|+4']);
});

// An added or deleted entry moves the tab's sorted log and totals along without sorting the whole
// log again; what is drawn must be what a drawing from scratch shows.
test('after each added and deleted entry the tab shows what a fresh drawing of the log shows', () => {
  setUp({
    log: [
      { bookId: 'book1', date: '2026-08-03', amount: 1 },
      { bookId: 'book2', date: '2026-08-05', amount: 2 },
      { bookId: 'book1', date: '2026-08-03', amount: 3 },
      { bookId: 'old', date: '2026-07-30', amount: 4 },
    ],
  });
  const LISTS = ['readingNow', 'readingDone', 'readLogList'];
  const drawn = () => LISTS.map((id) => byId(id).innerHTML);
  const steps = [
    ['add between dates, after the entries of its own date', () => submitEntry({ book: 'book1', amount: '5', date: '2026-08-03' })],
    ['add before every date', () => submitEntry({ book: 'book2', amount: '6', date: '2026-07-01' })],
    ['add after every date', () => submitEntry({ book: 'book1', amount: '7', date: '2026-08-06' })],
    ['delete the top row', () => byId('readLogList').querySelector('[data-logidx="0"]').click()],
    ['delete a middle row of a repeated date', () => byId('readLogList').querySelector('[data-logidx="2"]').click()],
    ['delete the last row', () => byId('readLogList').querySelector('[data-logidx="4"]').click()],
    ['add to the other book', () => submitEntry({ book: 'book2', amount: '8', date: '2026-08-04' })],
  ];
  for (const [what, step] of steps) {
    step();
    const shown = drawn();
    // A new list for the same entries, drawn into emptied lists: everything is worked out from the
    // log again and every row parsed anew.
    AppState.reading = [...AppState.reading];
    for (const id of LISTS) byId(id).replaceChildren();
    renderReadingTab();
    assert.deepEqual(shown, drawn(), what);
  }
  assert.deepEqual(stored(LOG_KEY).map((e) => e.amount), [1, 2, 4, 5, 8]);
  assert.deepEqual(logRows().map((row) => row.split('|')[0] + row.split('|')[2]), ['08-05+2章回', '08-04+8章回', '08-03+1页', '08-03+5页', '07-30+4']);
});

// A deleted entry is taken out of each book's totals and first and last dates without a pass over
// the whole log; the result must be what that pass gives. Each step deletes the entry shown first
// that matches, from one log, in order.
test('after each deleted entry the totals and dates per book are what a pass over the log gives', () => {
  setUp({
    log: [
      { bookId: 'book1', date: '2026-08-01', amount: 1 },
      { bookId: 'book1', date: '2026-08-03', amount: 2 },
      { bookId: 'book2', date: '2026-08-03', amount: 3 },
      { bookId: 'book1', date: '2026-08-05', amount: 4 },
      { bookId: 'book2', date: '2026-08-05', amount: 5 },
      { bookId: 'book1', date: '', amount: 6 },
      { bookId: 'book2', date: '2026-08-05', amount: 7 },
      { bookId: 'book3', date: '2026-08-04', amount: 0.1 },
      { bookId: 'book3', date: '2026-08-02', amount: 100 },
      { bookId: 'book3', date: '2026-08-02', amount: 0.2 },
    ],
  });
  const steps = [
    ['a book\'s last date, held alone', { bookId: 'book1', date: '2026-08-05' }],
    ['one of two entries of a book on its last date', { bookId: 'book2', amount: 5 }],
    ['a book\'s first date, held alone', { bookId: 'book1', date: '2026-08-01' }],
    ['an entry without a date', { date: '' }],
    ['a whole amount from a book whose sum is not whole', { bookId: 'book3', amount: 100 }],
    ['an amount that is not a whole number', { amount: 0.2 }],
    ['a book\'s only date, first and last at once', { bookId: 'book1' }],
    ['a book\'s last entry', { bookId: 'book3', amount: 0.1 }],
  ];
  for (const [what, match] of steps) {
    const position = sortedLog(AppState.reading).findIndex((entry) => Object.entries(match).every(([k, v]) => entry[k] === v));
    assert.notEqual(position, -1, what);
    logIndexOf(AppState.reading);
    assert.equal(deleteLogEntry(position), true, what);
    assert.deepEqual(logIndexOf(AppState.reading), indexLog(AppState.reading), what);
    assert.deepEqual(shownLogOf(AppState.reading), sortedLog(AppState.reading), what);
  }
  assert.deepEqual([...logIndexOf(AppState.reading).keys()], ['book2']);
});

test('clearing: cancelled changes nothing; confirmed empties the log and keeps a self-finished plan', () => {
  const log = [{ bookId: 'book2', date: '2026-08-03', amount: 40 }];
  setUp({ log });
  localStorage.removeItem(PLANS_KEY);
  confirmAnswer = false;
  byId('clearReadLog').click();
  assert.deepEqual(dialogs, [['confirm', '确定清空全部阅读进度记录？\n（阅读计划不变，仅清空每日记录）']]);
  assert.equal(AppState.reading, log);
  assert.equal(AppState.reading.length, 1);
  assert.equal(localStorage.getItem(LOG_KEY), null);

  confirmAnswer = true;
  byId('clearReadLog').click();
  assert.deepEqual(stored(LOG_KEY), []);
  assert.equal(byId('readLogList').textContent, '还没有记录');
  assert.deepEqual(finished().map((f) => f.name), ['🎉 西游记 <少儿版> & "插图" ↩ 撤标']);

  dialogs = [];
  byId('clearReadLog').click();
  byId('exportReadLog').click();
  assert.deepEqual(dialogs, [['alert', MESSAGES.nothingToClear], ['alert', MESSAGES.nothingToExport]]);
});

test('export hands a CSV file named with the local date to a download link', async () => {
  setUp({ log: [{ bookId: 'book2', date: '2026-08-03', amount: 4 }] });
  const created = [];
  const revoked = [];
  const { createObjectURL, revokeObjectURL } = URL;
  URL.createObjectURL = (blob) => {
    created.push(blob);
    return 'blob:test/1';
  };
  URL.revokeObjectURL = (url) => revoked.push(url);
  mock.timers.enable({ apis: ['setTimeout'] });
  const clicked = [];
  document.addEventListener('click', (event) => {
    if (event.target.matches('a[download]')) {
      clicked.push({ name: event.target.download, href: event.target.href, inPage: event.target.isConnected });
      event.preventDefault();
    }
  });
  try {
    byId('exportReadLog').click();
    assert.deepEqual(revoked, []);
    mock.timers.tick(30000);
    assert.deepEqual(revoked, ['blob:test/1'], 'the file is released once the web view has it');
  } finally {
    Object.assign(URL, { createObjectURL, revokeObjectURL });
    mock.timers.reset();
  }
  assert.deepEqual(clicked, [{ name: '阅读记录_20260806.csv', href: 'blob:test/1', inPage: true }]);
  assert.equal(document.querySelector('a[download]'), null, 'the link does not stay in the page');
  const bytes = Buffer.from(await created[0].arrayBuffer());
  assert.equal(created[0].type, 'text/csv;charset=utf-8');
  assert.equal(bytes.toString('utf8'), '\uFEFF"日期","书名","计量","当日进度"\n"2026-08-03","西游记 <少儿版> & ""插图""","章回","4"');
});

test('odd records draw without breaking', () => {
  setUp({
    plans: [null, 'x', { name: 7, total: 'lots', daily: null }, { id: 5, name: ['a'], mode: 'time', total: 10, finishDate: 20260801 }, { id: '<b>', name: '<i>x</i>' }],
    log: [null, { bookId: 5, date: 20260803, amount: 'many' }, { bookId: '<b>', date: null, amount: 3 }, 'junk'],
  });
  assert.deepEqual(inProgress().map((p) => [p.name, p.meta]), [['📖 7', '0 / 0 页（0%）'], ['📖 <i>x</i>', '3 / 0 页（0%）']]);
  assert.deepEqual(finished(), [{ name: '🎉  ↩ 撤标', meta: '起：20260803<br>止：20260801<br>耗时：0 天' }]);
  assert.deepEqual(logRows(), ['803||+many分钟', '|<i>x</i>|+3页']);
  assert.deepEqual(options().map(([value]) => value), ['', '', '<b>']);
});

// Years of entries: the newest page is drawn, "显示更多" adds the next one below it, and every
// entry stays reachable, deletable at its shown position and in the export.
test('a long log shows a page at a time, and every entry stays reachable', async () => {
  const { LOG_PAGE, resetShownLog } = await import('../../page/reading/reading-view.js');
  const { logCsv } = await import('../../page/reading/reading-log.js');
  const { update } = await import('../../page/records/write.js');
  resetShownLog();
  const total = LOG_PAGE * 2 + 5;
  const day = (n) => `2026-${String(1 + Math.floor(n / 28)).padStart(2, '0')}-${String(1 + (n % 28)).padStart(2, '0')}`;
  // Oldest first in storage, amount n on day n: the list shows n = total - 1 first.
  setUp({
    plans: [{ ...fatherAndSon(), total: 100000 }],
    log: Array.from({ length: total }, (_, n) => ({ bookId: 'book1', date: day(n), amount: n })),
  });
  const amounts = () => [...byId('readLogList').querySelectorAll('.rl-amt')].map((s) => Number(s.textContent.slice(1, -1)));
  const more = () => byId('readLogList').querySelector('[data-logmore]');
  const newest = (count) => Array.from({ length: count }, (_, i) => total - 1 - i);

  assert.deepEqual(amounts(), newest(LOG_PAGE));
  assert.equal(more().textContent, `显示更多（${LOG_PAGE} / ${total}）`);
  more().click();
  assert.deepEqual(amounts(), newest(LOG_PAGE * 2));
  more().click();
  assert.deepEqual(amounts(), newest(total));
  assert.equal(more(), null);

  // The oldest entry, deleted at its shown position; the rows opened stay open.
  byId('readLogList').querySelector(`[data-logidx="${total - 1}"]`).click();
  assert.deepEqual(stored(LOG_KEY).map((e) => e.amount), Array.from({ length: total - 1 }, (_, n) => n + 1));
  assert.deepEqual(amounts(), newest(total - 1));

  // A change of an entry in place, through the records' writer, is drawn (no stale index).
  update('reading', (log) => {
    log.find((e) => e.amount === total - 1).amount = 999;
  });
  renderReadingTab();
  assert.equal(amounts()[0], 999);
  assert.equal(logCsv(AppState.reading, AppState.readingPlans).split('\n').length, total);

  // A fresh page starts at the first page again; a new entry goes on top.
  resetShownLog();
  submitEntry({ book: 'book1', amount: '7', date: '2026-08-06' });
  assert.deepEqual(dialogs, []);
  assert.deepEqual(amounts().slice(0, 2), [7, 999]);
  assert.equal(amounts().length, LOG_PAGE);
  assert.equal(more().textContent, `显示更多（${LOG_PAGE} / ${total}）`);
});
