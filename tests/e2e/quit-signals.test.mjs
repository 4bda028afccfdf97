// A logout, a shutdown or Ctrl+C must not lose the last change: the host ends on SIGTERM, SIGINT
// and SIGHUP the way it does when its window is closed, so a tick made just before is kept, and
// so is an entry added to a long reading log, whose write waits for the frame that shows it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { evaluate, launchApp } from './helpers/app.mjs';
import { openCheckTab, storedTick, toggleFirstTask } from './helpers/check-tab.mjs';
import { startOnRecords } from '../../bench/lib/seed-profile.mjs';
import { hugeLogRecords, storageEntries } from '../../bench/lib/large-data.mjs';

const LOG_KEY = 'qingribu_reading_v1';
// About 4 MB stored, written after the frame that shows a change: storing it takes longer than
// the engine waits for a page asked to close, so the page must be told before.
const LONG_LOG = 80000;

describe('quit signals', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`a tick made just before ${signal} is there after a restart`, async () => {
      await openCheckTab(app.driver);
      const tick = await app.signalAndRestart(signal, toggleFirstTask); // the signal follows at once
      assert.equal(await storedTick(app.driver, tick), tick.checked, `${signal}: ${JSON.stringify(tick)}`);
    });
  }

  test('an entry added to a long reading log just before SIGTERM is there after a restart', async () => {
    await startOnRecords(app.driver, storageEntries(hugeLogRecords(LONG_LOG, { today: new Date() })));
    await evaluate(app.driver, () => document.querySelector('.nav-btn[data-tab="read"]').click());
    const added = await app.signalAndRestart('SIGTERM', (driver) =>
      evaluate(driver, (key) => {
        const bookId = document.getElementById('readBook').options[1].value;
        document.getElementById('readBook').value = bookId;
        document.getElementById('readAmount').value = '4321';
        document.getElementById('readForm').requestSubmit();
        return { bookId, amount: 4321, storedBefore: JSON.parse(localStorage.getItem(key)).length };
      }, LOG_KEY),
    );
    const log = await evaluate(app.driver, (key) => JSON.parse(localStorage.getItem(key)), LOG_KEY);
    assert.equal(added.storedBefore, LONG_LOG, 'the signal came before the put-off write');
    assert.equal(log.length, LONG_LOG + 1);
    assert.deepEqual({ bookId: log.at(-1).bookId, amount: log.at(-1).amount }, { bookId: added.bookId, amount: added.amount });
  });
});
