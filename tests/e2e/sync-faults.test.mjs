// Faults of a sync folder under the real window, the folder on a small tmpfs of its own: every
// device file deleted, the folder emptied, files of the folder spoilt (garbage, cut short, put
// under another device's name, of a newer format), the disk full during a write, the folder made
// read-only, and the app killed while it writes. Each time nothing is merged that should not be,
// the records stay as they were, the card says why, and the next good sync completes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';
import { forgetSync, setUpSync, syncNow, tick } from './helpers/sync-card.mjs';

const OTHER = (digit) => `device-${digit.repeat(32)}.qsync`;

const records = (driver) =>
  evaluate(driver, () =>
    JSON.stringify(Object.fromEntries(Object.entries(localStorage).filter(([key]) => key.startsWith('qingribu_') && !key.startsWith('qingribu_sync')).sort())),
  );
const problems = (driver) => evaluate(driver, () => [...document.querySelectorAll('#syncCard .sync-problems li')].map((item) => item.textContent));
const errorText = (driver) => evaluate(driver, () => document.getElementById('syncError')?.textContent ?? '');

describe('faults of the sync folder in the real window', () => {
  let app;
  let folder;
  let mounted = false;
  const own = () => readdirSync(folder).find((name) => /^device-[0-9a-f]{32}\.qsync$/.test(name) && !name.startsWith(OTHER('1').slice(0, 12)));
  before(async () => {
    folder = mkdtempSync(path.join(process.env.QINGRIBU_SESSION_DIR, 'sync-faults-'));
    try {
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=256k,mode=0755', 'tmpfs', folder], { stdio: 'ignore' });
      mounted = true;
    } catch {
      // Without a tmpfs of its own the disk-full and read-only cases are skipped.
    }
    app = await launchApp({ profile: { name: '小明' } });
    await forgetSync(app.driver);
    const { driver } = app;
    await setUpSync(driver, { mode: 'create', folder, name: '小明的电脑' });
    await waitFor(async () => evaluate(driver, () => document.querySelectorAll('#syncCard .sync-device').length === 1), { timeoutMs: 20000, what: 'the space' });
  });
  after(async () => {
    if (app) await forgetSync(app.driver);
    await app?.close();
    if (mounted) execFileSync('umount', ['-l', folder], { stdio: 'ignore' });
    rmSync(folder, { recursive: true, force: true });
  });

  test('every device file deleted, or the folder emptied: the records stay and the files are written again', async () => {
    const { driver } = app;
    const held = await records(driver);
    for (const empty of [() => rmSync(path.join(folder, own())), () => readdirSync(folder).forEach((name) => rmSync(path.join(folder, name), { recursive: true }))]) {
      empty();
      await syncNow(driver);
      assert.equal(await records(driver), held);
      assert.ok(own(), 'the device file is there again');
      assert.ok(readdirSync(folder).includes('qingribu-space.json'));
      assert.equal(await errorText(driver), '');
    }
  });

  test('spoilt files are never merged and are named with their cause; once gone, a sync is clean', async () => {
    const { driver } = app;
    const held = await records(driver);
    const mine = readFileSync(path.join(folder, own()));
    const newer = Buffer.from(mine);
    // The format byte, one beyond the one this build writes.
    newer[4] = mine[4] + 1;
    const spoilt = [
      [OTHER('1'), Buffer.from('这不是同步文件'.repeat(10)), '文件已损坏或被改动过'],
      [OTHER('2'), mine.subarray(0, 50), '文件已损坏或被改动过'],
      [OTHER('3'), mine, '文件已损坏或被改动过'],
      [OTHER('4'), newer, '来自更新版本的晴日簿'],
    ];
    for (const [name, bytes] of spoilt) writeFileSync(path.join(folder, name), bytes);
    await syncNow(driver);
    const told = await problems(driver);
    for (const [name, , cause] of spoilt) assert.ok(told.some((line) => line.startsWith(name) && line.includes(cause)), `${name}: ${told.join(' | ')}`);
    assert.equal(await records(driver), held);
    for (const [name] of spoilt) rmSync(path.join(folder, name));
    await syncNow(driver);
    assert.deepEqual(await problems(driver), []);
  });

  test('a full disk or a read-only folder is told, and the next good sync writes the change', async (t) => {
    if (!mounted) return t.skip('no tmpfs can be mounted here');
    const { driver } = app;
    const filler = path.join(folder, 'filler');
    const cases = [
      {
        code: '磁盘已满',
        fault: () => {
          // Fill the disk up to a few bytes.
          try {
            writeFileSync(filler, Buffer.alloc(256 * 1024));
          } catch {
            // ENOSPC once it is full: what is written stays.
          }
        },
        heal: () => rmSync(filler, { force: true }),
      },
      {
        code: '不能写入',
        fault: () => execFileSync('mount', ['-o', 'remount,ro', folder]),
        heal: () => execFileSync('mount', ['-o', 'remount,rw', folder]),
      },
    ];
    for (const [at, { code, fault, heal }] of cases.entries()) {
      const before = readFileSync(path.join(folder, own()));
      fault();
      try {
        await tick(driver, at === 0 ? 'math' : 'write');
        await syncNow(driver);
        assert.match(await errorText(driver), new RegExp(code));
        assert.deepEqual(readFileSync(path.join(folder, own())), before, 'the device file is never left half written');
      } finally {
        heal();
      }
      await syncNow(driver);
      assert.equal(await errorText(driver), '');
      assert.notDeepEqual(readFileSync(path.join(folder, own())), before);
    }
  });

  test('the app killed while it writes leaves a whole device file, and the records as they were', async () => {
    const held = await records(app.driver);
    await app.signalAndRestart('SIGKILL', async (driver) => {
      await evaluate(driver, () => document.getElementById('syncNow')?.click());
    });
    const { driver } = app;
    await syncNow(driver);
    assert.equal(await records(driver), held);
    assert.equal(await errorText(driver), '');
    const names = readdirSync(folder).filter((name) => !name.startsWith('.'));
    assert.deepEqual(names.sort(), [own(), 'qingribu-space.json'].sort());
    assert.equal(readFileSync(path.join(folder, own())).subarray(0, 4).toString(), 'QSYN');
  });
});
