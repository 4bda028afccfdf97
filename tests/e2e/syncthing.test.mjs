// A real sync program between two folders: two Syncthing instances on loopback only, one folder
// each, the app's window keeping one of them. A device file written on the other side reaches the
// window (its folder-changed event, then a read), and the window's own write reaches the other
// side whole.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { evaluate, inPage, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';
import { startSyncthingPair } from './helpers/syncthing.mjs';

const run = promisify(execFile);
const THEIRS = `device-${'1'.repeat(32)}.qsync`;
const MINE = `device-${'2'.repeat(32)}.qsync`;

describe('the sync folder kept by Syncthing', () => {
  let app;
  let root;
  let pair;
  let theirs;
  let mine;
  before(async () => {
    root = mkdtempSync(path.join(process.env.QINGRIBU_SESSION_DIR, 'syncthing-'));
    theirs = path.join(root, 'other computer');
    mine = path.join(root, 'this computer');
    mkdirSync(theirs);
    mkdirSync(mine);
    pair = await startSyncthingPair({ folders: [{ id: 'qingribu-space', a: theirs, b: mine }] });
    await pair.waitConnected();
    app = await launchApp();
  });
  after(async () => {
    if (app) await inPage(app.driver, () => window.qingribuBridge.invoke('plugin:sync|set_folder', { path: null }));
    await app?.close();
    await pair?.stop();
    rmSync(root, { recursive: true, force: true });
  });
  const invoke = (cmd, args = {}) => evaluate(app.driver, (c, a) => window.qingribuBridge.invoke(c, a), cmd, args);

  test('both instances listen on loopback only', async () => {
    const { stdout } = await run('ss', ['-H', '-tulnp']);
    for (const side of [pair.a, pair.b]) {
      const pids = await side.pids();
      const lines = stdout.split('\n').filter((line) => pids.some((pid) => line.includes(`pid=${pid},`)));
      assert.ok(lines.length > 0, `no sockets of ${pids}`);
      for (const line of lines) {
        const local = line.trim().split(/\s+/)[4];
        assert.match(local, /^127\.0\.0\.1:\d+$/, line);
      }
    }
  });

  test("the other computer's device file reaches the window, and the window's reaches it", async () => {
    await invoke('plugin:sync|set_folder', { path: mine });
    await evaluate(app.driver, () => {
      window.__syncChanges = 0;
      document.addEventListener('qingribu:sync-folder-changed', () => (window.__syncChanges += 1));
    });
    const sealed = randomBytes(50_000);
    writeFileSync(path.join(theirs, `.${THEIRS}.partial`), sealed);
    renameSync(path.join(theirs, `.${THEIRS}.partial`), path.join(theirs, THEIRS));
    await waitFor(async () => (await evaluate(app.driver, () => window.__syncChanges)) >= 1, {
      timeoutMs: 30000,
      what: "the window to hear of the other computer's file",
    });
    const listed = await invoke('plugin:sync|list');
    assert.deepEqual(
      listed.entries.map((e) => e.name),
      [THEIRS],
      "Syncthing's own marker and temporary files are not listed",
    );
    const read = await invoke('plugin:sync|read', { name: THEIRS });
    assert.deepEqual(Buffer.from(read.content, 'base64'), sealed);

    const own = randomBytes(30_000);
    await invoke('plugin:sync|write', { name: MINE, content: own.toString('base64') });
    await waitFor(() => existsSync(path.join(theirs, MINE)) && readFileSync(path.join(theirs, MINE)).equals(own), {
      timeoutMs: 30000,
      what: "the window's file on the other computer",
    });
  });
});
