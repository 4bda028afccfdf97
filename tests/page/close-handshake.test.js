// A large member (years of reading log) is stored after the frame that shows its change: the
// answer is on screen at once, the write follows, and no change is lost on the way — not when the
// page goes away or out of sight first, not when an import fails meanwhile, not when no frame
// comes, and a refused write is still told.
import { test, beforeEach, afterEach, after, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { fillStorage } from './helpers/fill-storage.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { loadRecords } from '../../page/records/persist.js';
import { STORAGE_KEYS } from '../../page/records/keys.js';
import { LARGE_TEXT, flushWrites, replaceMembers, update } from '../../page/records/write.js';
import { resetWriteOutcome } from '../../page/records/write-outcome.js';
import { LATEST_MS, PAGE_STORED, WINDOW_CLOSING, paceLargeWrites } from '../../page/shell/close-handshake.js';
import { UNSAVED_MESSAGE, toastUnsavedChanges } from '../../page/shell/unsaved-toast.js';
import { renderReadingTab } from '../../page/reading/reading-view.js';
import { wireReading } from '../../page/reading/reading-wiring.js';

const LOG_KEY = STORAGE_KEYS.reading;
const PLANS = [{ id: 'book1', name: '父与子', mode: 'pages', daily: 10, total: 1e9, startDate: '2020-01-01' }];
// Enough entries that the stored log is a large member.
const LOG = Array.from({ length: 13000 }, (_, i) => ({ bookId: 'book1', date: `2021-01-${String((i % 28) + 1).padStart(2, '0')}`, amount: 1 }));

const byId = (id) => document.getElementById(id);
const storedLog = () => JSON.parse(localStorage.getItem(LOG_KEY));
const firstRow = () => byId('readLogList').querySelector('.read-log-item').textContent;
const notices = () => [...document.body.children].filter((el) => el.textContent === UNSAVED_MESSAGE);
// The frame now being prepared, painted, and the task after it.
const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 5)));

function addEntry(amount) {
  byId('readBook').value = 'book1';
  byId('readAmount').value = String(amount);
  byId('readDate').value = '2026-08-03';
  byId('readForm').requestSubmit();
}

let setItem;

beforeEach(() => {
  installDom();
  localStorage.clear();
  setClock(() => new Date(2026, 7, 3, 9, 0).getTime());
  localStorage.setItem(STORAGE_KEYS.readingPlans, JSON.stringify(PLANS));
  localStorage.setItem(LOG_KEY, JSON.stringify(LOG));
  assert.ok(localStorage.getItem(LOG_KEY).length >= LARGE_TEXT, 'the fixture is a large member');
  resetWriteOutcome();
  toastUnsavedChanges();
  loadRecords();
  paceLargeWrites(document);
  wireReading();
  renderReadingTab();
  setItem = mock.method(window.Storage.prototype, 'setItem');
});
afterEach(() => {
  flushWrites();
  mock.restoreAll();
});
after(() => setClock(null));

const writesOf = (key) => setItem.mock.calls.filter((call) => call.arguments[0] === key).length;

test('changes are on screen at once and stored together after the frame, small members at once', async () => {
  addEntry(7);
  assert.match(firstRow(), /\+7页/);
  assert.equal(storedLog().length, LOG.length, 'not stored before the frame');
  byId('readLogList').querySelector('[data-logidx="1"]').click();
  assert.equal(update('profile', () => ({ name: '小明' })), true);
  assert.equal(writesOf(STORAGE_KEYS.profile), 1, 'a small member is stored at once');

  await painted();
  assert.equal(writesOf(LOG_KEY), 1, 'one write for both changes');
  assert.deepEqual(storedLog(), AppState.reading);
  assert.equal(storedLog().length, LOG.length);
  assert.equal(storedLog().at(-1).amount, 7);
  await painted();
  assert.equal(writesOf(LOG_KEY), 1, 'and no more');
});

test('a page asked to close, going away or out of sight stores what waits at once', () => {
  const cases = [
    [
      'the host says its window is closing',
      () => document.dispatchEvent(new window.CustomEvent(WINDOW_CLOSING)),
    ],
    ['the page is asked to close', () => window.dispatchEvent(new window.Event('beforeunload'))],
    ['the page goes away', () => window.dispatchEvent(new window.Event('pagehide'))],
    [
      'the window is hidden',
      () => {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new window.Event('visibilitychange'));
      },
    ],
  ];
  for (const [what, leave] of cases) {
    const stored = storedLog().length;
    addEntry(what.length);
    assert.equal(storedLog().length, stored, `${what}: waits before`);
    leave();
    assert.equal(storedLog().at(-1).amount, what.length, what);
  }
});

test('an import that fails meanwhile leaves the stored log with the change made before it', () => {
  addEntry(9);
  // The second member cannot be turned into text: the import is undone.
  assert.throws(() => replaceMembers({ reading: [], profile: 1n }, ['reading', 'profile']), TypeError);
  assert.equal(AppState.reading.at(-1).amount, 9);
  assert.deepEqual(storedLog(), AppState.reading);
});

test('with no frame to wait for, the write comes within its latest time', async () => {
  window.requestAnimationFrame = () => 1;
  addEntry(5);
  assert.equal(storedLog().at(-1).amount, 1);
  await new Promise((resolve) => setTimeout(resolve, LATEST_MS + 50));
  assert.equal(storedLog().at(-1).amount, 5);
});

test('a write refused after the frame is told, and the change is stored with the next one', async () => {
  const release = fillStorage();
  addEntry(3);
  assert.equal(notices().length, 0);
  await painted();
  assert.equal(notices().length, 1, 'the user is told');
  assert.equal(storedLog().length, LOG.length);
  assert.match(firstRow(), /\+3页/, 'the page goes on with the change');
  release();
  addEntry(4);
  await painted();
  assert.deepEqual(storedLog().slice(-2).map((entry) => entry.amount), [3, 4]);
});

test('told its window is closing, the page answers only once the storage service has its writes', async () => {
  let settle;
  const waits = () => new Promise((resolve, reject) => (settle = { resolve, reject }));
  const refuses = () => {
    throw new window.DOMException('refused', 'SecurityError');
  };
  // [what, the service's databases(), how it settles (none: the answer comes at once)]
  const cases = [
    ['the service answers', waits, () => settle.resolve([])],
    ['the service fails', waits, () => settle.reject(new Error('gone'))],
    ['there is no such service', null, null],
    ['the service refuses the page', refuses, null],
  ];
  for (const [what, databases, settles] of cases) {
    window.indexedDB = databases && { databases };
    let answered = 0;
    document.addEventListener(PAGE_STORED, () => answered++, { once: true });
    addEntry(what.length);
    document.dispatchEvent(new window.CustomEvent(WINDOW_CLOSING));
    assert.equal(storedLog().at(-1).amount, what.length, `${what}: stored at once`);
    if (settles) {
      await Promise.resolve();
      assert.equal(answered, 0, `${what}: no answer before the service's`);
      settles();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    assert.equal(answered, 1, what);
  }
  delete window.indexedDB;
});
