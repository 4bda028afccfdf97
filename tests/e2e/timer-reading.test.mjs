// The focus timer and the reading log in the real window: the CSV export lands in the Downloads
// folder without overwriting, and a minimized window keeps the timer and a reminder on time.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { measureHiddenWindow } from './helpers/hidden-window.mjs';
import { downloadedFiles, emptyDownloads, readDownload, waitFor } from './helpers/session.mjs';

const LOG = [
  { bookId: 'book1', date: '2026-08-03', amount: 12 },
  { bookId: 'gone', date: '2026-08-04', amount: 3 },
];
const CSV = '\uFEFF"日期","书名","计量","当日进度"\n"2026-08-04","未知书(gone)","","3"\n"2026-08-03","父与子","页","12"';

describe('focus timer and reading log in the real window', () => {
  let app;
  before(async () => {
    await emptyDownloads();
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  test('the CSV export lands in Downloads under the local date; a second one gets a new name', async () => {
    const { driver } = app;
    const day = await evaluate(driver, (log) => {
      localStorage.setItem('qingribu_profile_v1', JSON.stringify({ name: '小明' }));
      localStorage.setItem('qingribu_reading_v1', JSON.stringify(log));
      const at = new Date();
      return `${at.getFullYear()}${String(at.getMonth() + 1).padStart(2, '0')}${String(at.getDate()).padStart(2, '0')}`;
    }, LOG);
    await driver.navigate().refresh();
    await driver.findElement(By.css('.nav-btn[data-tab="read"]')).click();
    const names = [`阅读记录_${day}.csv`, `阅读记录_${day} (1).csv`];
    for (let n = 1; n <= names.length; n += 1) {
      await driver.findElement(By.id('exportReadLog')).click();
      const expected = names.slice(0, n).sort();
      await waitFor(
        async () => {
          if (JSON.stringify(await downloadedFiles()) !== JSON.stringify(expected)) return false;
          for (const name of expected) if ((await readDownload(name)) !== CSV) return false;
          return true;
        },
        { what: `Downloads to hold ${expected.join(' and ')} with the log` },
      );
    }
  });

  test('minimized for 30 s: the timer is right on return and the reminder comes on its minute', async (t) => {
    const result = await measureHiddenWindow(app, { hiddenMs: 30000 });
    t.diagnostic(JSON.stringify(result));
    assert.equal(result.visibilityWhileMinimized, 'hidden');
    assert.ok(Math.abs(result.timerErrorSeconds) <= 1, `timer off by ${result.timerErrorSeconds} s`);
    assert.notEqual(result.reminderLateMs, null, 'the reminder reached the notification server');
    assert.ok(result.reminderLateMs >= 0 && result.reminderLateMs <= 2000, `reminder ${result.reminderLateMs} ms after its minute`);
  });
});
