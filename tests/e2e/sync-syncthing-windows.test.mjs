// A real sync program between two real windows: two Syncthing instances on loopback only, each
// keeping the sync folder of one app instance (each instance with its own data, config and bus).
// One window creates the space, the other joins it once Syncthing has brought the files over, and
// a tick made in the first reaches the second's check-in without a click there: Syncthing writes
// the file, the host tells the page, the page syncs.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { evaluate, launchApp } from './helpers/app.mjs';
import { launchSecondInstance } from './helpers/second-instance.mjs';
import { waitFor } from './helpers/session.mjs';
import { startSyncthingPair } from './helpers/syncthing.mjs';
import { centred } from './helpers/typing.mjs';
import { deviceCount, forgetSync, openTab, setUpSync } from './helpers/sync-card.mjs';


describe('two windows whose folders Syncthing keeps in step', () => {
  let first;
  let second;
  let pair;
  let root;
  let mine;
  let theirs;
  before(async () => {
    root = mkdtempSync(path.join(process.env.QINGRIBU_SESSION_DIR, 'sync-windows-'));
    mine = path.join(root, '小明的电脑');
    theirs = path.join(root, '小明的平板');
    mkdirSync(mine);
    mkdirSync(theirs);
    pair = await startSyncthingPair({ folders: [{ id: 'qingribu-space', a: mine, b: theirs }] });
    // The two meet before the two windows start, so their hello is not starved by the windows'.
    await pair.waitConnected();
    first = await launchApp({ profile: { name: '小明' } });
    second = await launchSecondInstance({ profile: { name: '小明' } });
    await forgetSync(first.driver);
  });
  after(async () => {
    if (first) await forgetSync(first.driver);
    await second?.close();
    await first?.close();
    await pair?.stop();
    rmSync(root, { recursive: true, force: true });
  });

  test('a tick in one window reaches the other window’s check-in', async () => {
    await setUpSync(first.driver, { mode: 'create', folder: mine, name: '小明的电脑' });
    await waitFor(async () => (await deviceCount(first.driver)) === 1, { timeoutMs: 20000, what: 'the space created' });
    await waitFor(() => existsSync(path.join(theirs, 'qingribu-space.json')) && readdirSync(theirs).some((name) => name.endsWith('.qsync')), {
      timeoutMs: 60000,
      what: 'Syncthing to bring the space over',
    });
    await setUpSync(second.driver, { mode: 'join', folder: theirs, name: '小明的平板' });
    await waitFor(async () => (await deviceCount(second.driver)) === 2, { timeoutMs: 20000, what: 'the second window in the space' });
    // The first window hears of the second device's file once Syncthing brings it.
    await waitFor(async () => (await deviceCount(first.driver)) === 2, { timeoutMs: 90000, what: 'the first window to see two devices' });

    await openTab(second.driver, 'check');
    await openTab(first.driver, 'check');
    await (await centred(first.driver, '#taskList input[data-task="hw"]')).click();
    await waitFor(
      async () => evaluate(second.driver, () => document.querySelector('#taskList input[data-task="hw"]')?.checked === true),
      { timeoutMs: 90000, what: 'the tick to reach the second window' },
    );
    assert.equal(await evaluate(second.driver, () => document.getElementById('todayCount').textContent), '1');
    assert.equal(await evaluate(first.driver, () => document.getElementById('todayCount').textContent), '1');
  });
});
