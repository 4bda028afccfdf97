// Two real windows, each with its own data and config folders on a private session bus of its own,
// sharing one sync folder: one creates the space and the other joins it through the "同步" card;
// the folder is then taken away (a USB stick pulled out) while both are edited with the real
// keyboard and pointer — ticks of the same day, a task renamed on one and a task added on the
// other, a log entry each, a milestone deleted on one and edited on the other, a profile field
// each — and once the folder is back and both sync, both hold the same records, nothing lost, as
// the merge table says. Screenshots of the card with two devices at 1024×720 and 360×480.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { launchSecondInstance } from './helpers/second-instance.mjs';
import { waitFor } from './helpers/session.mjs';
import { centred, typeInto } from './helpers/typing.mjs';
import { deviceCount, forgetSync, openTab, RECORD_KEYS, setUpSync, syncNow, tick } from './helpers/sync-card.mjs';
import { canonical } from '../../page/sync/align.js';
import { saveScreenshot } from './helpers/screenshot.mjs';

const records = (driver) =>
  evaluate(driver, (keys) => Object.fromEntries(Object.entries(keys).map(([member, key]) => [member, JSON.parse(localStorage.getItem(key))])), RECORD_KEYS);
const cardText = (driver) => evaluate(driver, () => document.getElementById('syncCard').textContent);

async function logEntry(driver, amount) {
  await openTab(driver, 'read');
  // The book is chosen as a person picks it from the list (the list's own popup is the engine's).
  await evaluate(driver, () => {
    const select = document.getElementById('readBook');
    select.value = 'book1';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await typeInto(driver, '#readAmount', String(amount));
  await (await centred(driver, '#readForm button[type="submit"]')).click();
  const alert = await driver.switchTo().alert().then((open) => open.getText().then(async (text) => (await open.accept(), text)), () => null);
  assert.equal(alert, null, `the log entry was refused: ${alert}`);
}

describe('two real windows sharing a sync folder', () => {
  let first;
  let second;
  let folder;
  before(async () => {
    folder = mkdtempSync(path.join(process.env.TMPDIR || tmpdir(), 'qingribu-sync-e2e.'));
    first = await launchApp({ profile: { name: '小明' } });
    second = await launchSecondInstance({ profile: { name: '平板' } });
    await forgetSync(first.driver);
  });
  after(async () => {
    if (first) await forgetSync(first.driver);
    await second?.close();
    await first?.close();
    rmSync(`${folder}.away`, { recursive: true, force: true });
    rmSync(folder, { recursive: true, force: true });
  });

  test('a space created in one window and joined in the other lists both devices', async () => {
    await setUpSync(first.driver, { mode: 'create', folder, name: '小明的电脑' });
    await waitFor(async () => (await deviceCount(first.driver)) === 1, { timeoutMs: 20000, what: 'the first device listed' });
    const names = readdirSync(folder).sort();
    assert.equal(names.length, 2);
    assert.match(names[0], /^device-[0-9a-f]{32}\.qsync$/);
    assert.equal(names[1], 'qingribu-space.json');
    await setUpSync(second.driver, { mode: 'join', folder, name: '小明的平板' });
    await waitFor(async () => (await deviceCount(second.driver)) === 2, { timeoutMs: 20000, what: 'two devices in the second window' });
    await syncNow(first.driver);
    assert.equal(await deviceCount(first.driver), 2);
    assert.match(await cardText(first.driver), /小明的电脑\s*本机.*小明的平板/s);
    // Joining adopted the space's plan and profile: the sample tasks are there once.
    assert.deepEqual((await records(second.driver)).tasks, (await records(first.driver)).tasks);
    assert.equal((await records(second.driver)).profile.name, '小明');
    for (const [driver, size] of [[first.driver, '1024x720'], [first.driver, '360x480']]) {
      const [width, height] = size.split('x').map(Number);
      await driver.manage().window().setRect({ width, height });
      // The card's top just below the fixed header.
      await evaluate(driver, () => {
        const top = document.getElementById('syncCard').getBoundingClientRect().top;
        const header = document.querySelector('header')?.getBoundingClientRect().bottom ?? 0;
        window.scrollBy(0, top - header - 12);
      });
      await saveScreenshot(driver, `sync-card-${size}.png`);
    }
    await first.driver.manage().window().setRect({ width: 1024, height: 720 });
  });

  test('offline edits on both windows, then a sync: both show the same, nothing lost', async () => {
    renameSync(folder, `${folder}.away`);
    const [a, b] = [first.driver, second.driver];
    await tick(a, 'hw');
    await tick(b, 'math');
    await logEntry(a, 11);
    await logEntry(b, 22);
    await openTab(a, 'settings');
    await typeInto(a, '#setTasks [data-tfield="name"][data-idx="0"]', '暑假作业（语文）');
    await (await centred(a, '#setMilestones [data-del="milestone"][data-idx="1"]')).click();
    await (await centred(a, '#saveSettings')).click();
    await typeInto(a, '[data-pf="stage"]', '三年级');
    await (await centred(a, '#saveProfile')).click();
    await openTab(b, 'settings');
    await (await centred(b, '#addTaskRow')).click();
    const added = await evaluate(b, () => document.querySelectorAll('#setTasks [data-tfield="name"]').length - 1);
    await typeInto(b, `#setTasks [data-tfield="name"][data-idx="${added}"]`, '整理书包');
    await typeInto(b, '#setMilestones [data-mfield="name"][data-idx="1"]', '暑假作业全部完成并检查');
    await (await centred(b, '#saveSettings')).click();
    await typeInto(b, '[data-pf="name"]', '小明明');
    await (await centred(b, '#saveProfile')).click();
    // Without the folder each sync says why, and changes nothing.
    await syncNow(a);
    assert.match(await evaluate(a, () => document.getElementById('syncError').textContent), /同步文件夹不存在/);

    renameSync(`${folder}.away`, folder);
    for (const driver of [a, b, a, b]) await syncNow(driver);
    const [ra, rb] = [await records(a), await records(b)];
    assert.equal(canonical(ra), canonical(rb));
    const today = Object.keys(ra.taskCheck).sort().at(-1);
    assert.equal(ra.taskCheck[today].hw, true);
    assert.equal(ra.taskCheck[today].math, true);
    assert.deepEqual(ra.reading.map((entry) => entry.amount).sort(), [11, 22]);
    assert.equal(ra.tasks[0].name, '暑假作业（语文）');
    assert.equal(ra.tasks.at(-1).name, '整理书包');
    assert.equal(ra.tasks.length, 7);
    // Deleted on one, edited on the other: it stays deleted, and the editing window backed it up.
    assert.deepEqual(ra.shortTermMilestones.map((row) => row.date), ['2026-08-15', '2026-08-31']);
    assert.equal(ra.profile.name, '小明明');
    assert.equal(ra.profile.stage, '三年级');
    const backups = readdirSync(path.join(second.folders.data, 'com.qingribu.app', 'backups'));
    assert.ok(backups.some((name) => name.includes('_before-sync')), backups.join(', '));
  });
});
