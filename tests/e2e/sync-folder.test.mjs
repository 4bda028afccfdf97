// The sync folder's commands in the real window, through the page's bridge: the folder kept in
// the desktop settings file, the space's files written, listed and read, hostile names refused,
// a link and a FIFO in the folder ignored, the space's key in the real keyring (and in no file of
// the app's), and the folder-changed event after another process writes a device file, also from
// a second app instance on a bus of its own sharing the folder; a SIGKILL in the middle of a write.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, statSync, symlinkSync, watch, writeFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { evaluate, inPage, launchApp } from './helpers/app.mjs';
import { launchSecondInstance } from './helpers/second-instance.mjs';
import { waitFor } from './helpers/session.mjs';

const run = promisify(execFile);
const X_WINDOW = fileURLToPath(new URL('../../out/test/tests/e2e/tools/x-window', import.meta.url));
const mappedWindows = async (pid) => Number((await run(X_WINDOW, [String(pid), 'mapped'])).stdout.trim());
const DEVICE = `device-${'0123456789abcdef'.repeat(2)}.qsync`;
const OTHER = `device-${'fedcba9876543210'.repeat(2)}.qsync`;
const MANIFEST = 'qingribu-space.json';
const SPACE = 'a'.repeat(32);

// Every file below `folder` (links not followed), as [path, bytes].
function filesBelow(folder) {
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.isFile()) found.push([full, readFileSync(full)]);
    }
  };
  walk(folder);
  return found;
}

// Writes as a sync program does: a temporary name, then a rename over the real one.
function writeLikeASyncProgram(folder, name, bytes) {
  const temporary = path.join(folder, `.syncthing.${name}.tmp`);
  writeFileSync(temporary, bytes);
  renameSync(temporary, path.join(folder, name));
}

const invoke = (driver, cmd, args = {}) => inPage(driver, (c, a) => window.qingribuBridge.invoke(c, a), cmd, args);
const ok = async (driver, cmd, args) => {
  const outcome = await invoke(driver, cmd, args);
  assert.ok(!('error' in outcome), `${cmd} failed: ${outcome.error}`);
  return outcome.value;
};

// Counts the page's folder-changed events from now on.
const countChanges = (driver) =>
  evaluate(driver, () => {
    window.__syncChanges = 0;
    if (!window.__syncListening) {
      document.addEventListener('qingribu:sync-folder-changed', () => (window.__syncChanges += 1));
      window.__syncListening = true;
    }
  });
const changes = (driver) => evaluate(driver, () => window.__syncChanges);

describe('the sync folder in the window', () => {
  let app;
  let root;
  let folder;
  before(async () => {
    app = await launchApp();
    root = mkdtempSync(path.join(process.env.QINGRIBU_SESSION_DIR, 'sync-'));
    folder = path.join(root, '同步 文件夹');
    mkdirSync(folder);
    symlinkSync(folder, path.join(root, 'via-link'));
  });
  after(async () => {
    if (app) await invoke(app.driver, 'plugin:sync|set_folder', { path: null });
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });
  const driver = () => app.driver;

  test('the folder is kept canonical in the desktop settings file, not in the records', async () => {
    assert.deepEqual(await ok(driver(), 'plugin:sync|folder'), { path: null });
    const kept = await ok(driver(), 'plugin:sync|set_folder', { path: path.join(root, 'via-link', '.') });
    assert.deepEqual(kept, { path: folder });
    assert.deepEqual(await ok(driver(), 'plugin:sync|folder'), { path: folder });
    const ini = readFileSync(path.join(process.env.XDG_CONFIG_HOME, 'com.qingribu.app', 'desktop.ini'), 'utf8');
    assert.match(ini, /\[Sync\]\nFolder=.*同步 文件夹/);
    const storage = await evaluate(driver(), () => JSON.stringify({ ...localStorage }));
    assert.ok(!storage.includes('同步 文件夹'));

    for (const [typed, code] of [
      ['relative', 'bad-name'],
      [path.join(root, 'missing'), 'folder-missing'],
      [path.join(folder, '..', 'nothing', '..', 'also-missing'), 'folder-missing'],
    ]) {
      const outcome = await invoke(driver(), 'plugin:sync|set_folder', { path: typed });
      assert.match(outcome.error ?? '', new RegExp(`^plugin:sync\\|set_folder: ${code}: `), typed);
    }
    assert.deepEqual(await ok(driver(), 'plugin:sync|folder'), { path: folder }, 'a refused folder changes nothing');
  });

  test("the desktop's folder chooser opens over the window and a cancel keeps nothing", async () => {
    const { host } = await app.processes();
    assert.equal(await mappedWindows(host), 1);
    const answer = invoke(driver(), 'plugin:sync|choose_folder');
    await waitFor(async () => (await mappedWindows(host)) === 2, { what: 'the folder chooser to show' });
    await run(X_WINDOW, [String(host), 'close-dialogs']);
    assert.deepEqual(await answer, { value: { path: null } });
    await waitFor(async () => (await mappedWindows(host)) === 1, { what: 'the chooser to go' });
    assert.deepEqual(await ok(driver(), 'plugin:sync|folder'), { path: folder }, 'choosing keeps nothing');
  });

  test('device files and the manifest round trip as base64, written whole under their names', async () => {
    const sealed = randomBytes(200_000);
    const manifest = JSON.stringify({ spaceId: SPACE, v: 1 });
    assert.deepEqual(await ok(driver(), 'plugin:sync|write', { name: DEVICE, content: sealed.toString('base64') }), {
      size: sealed.length,
    });
    await ok(driver(), 'plugin:sync|write', { name: MANIFEST, content: Buffer.from(manifest).toString('base64') });
    assert.deepEqual(readFileSync(path.join(folder, DEVICE)), sealed);
    assert.deepEqual(readdirSync(folder).sort(), [DEVICE, MANIFEST].sort(), 'no temporary file is left');

    const { entries } = await ok(driver(), 'plugin:sync|list');
    assert.deepEqual(
      entries.map((e) => [e.name, e.size]),
      [
        [DEVICE, sealed.length],
        [MANIFEST, manifest.length],
      ],
    );
    assert.equal(entries[0].mtimeMs, Math.floor(statSync(path.join(folder, DEVICE)).mtimeMs));
    const read = await ok(driver(), 'plugin:sync|read', { name: DEVICE });
    assert.deepEqual(Buffer.from(read.content, 'base64'), sealed);
    const back = await ok(driver(), 'plugin:sync|read', { name: MANIFEST });
    assert.equal(Buffer.from(back.content, 'base64').toString('utf8'), manifest);
  });

  test('hostile names are refused and reach no file', async () => {
    writeFileSync(path.join(root, 'secret.txt'), 'outside the folder');
    const names = [
      '../secret.txt',
      path.join(root, 'secret.txt'),
      `${DEVICE}/../../secret.txt`,
      `../同步 文件夹/${DEVICE}`,
      `${DEVICE}\u0000`,
      DEVICE.toUpperCase(),
      `.${DEVICE}.tmp-abcdef`,
      'notes.txt',
      '',
    ];
    for (const name of names) {
      for (const [cmd, args] of [
        ['plugin:sync|read', { name }],
        ['plugin:sync|write', { name, content: 'AAAA' }],
      ]) {
        const outcome = await invoke(driver(), cmd, args);
        assert.match(outcome.error ?? '', new RegExp(`^${cmd.replace('|', '\\|')}: bad-name: `), JSON.stringify(name));
      }
    }
    assert.equal(readFileSync(path.join(root, 'secret.txt'), 'utf8'), 'outside the folder');
    assert.deepEqual(readdirSync(folder).sort(), [DEVICE, MANIFEST].sort());
  });

  test('a link and a FIFO named like device files are never listed, read or written through', async () => {
    const link = `device-${'1'.repeat(32)}.qsync`;
    const fifo = `device-${'2'.repeat(32)}.qsync`;
    writeFileSync(path.join(root, 'target.qsync'), 'not the space file');
    symlinkSync(path.join(root, 'target.qsync'), path.join(folder, link));
    await run('mkfifo', [path.join(folder, fifo)]);
    try {
      const { entries } = await ok(driver(), 'plugin:sync|list');
      assert.deepEqual(entries.map((e) => e.name).sort(), [DEVICE, MANIFEST].sort());
      for (const name of [link, fifo]) {
        // A FIFO without a writer would hold a blocking read for ever; this answers at once.
        assert.match((await invoke(driver(), 'plugin:sync|read', { name })).error ?? '', /^plugin:sync\|read: not-regular: /);
        assert.match(
          (await invoke(driver(), 'plugin:sync|write', { name, content: 'AAAA' })).error ?? '',
          /^plugin:sync\|write: not-regular: /,
        );
      }
      assert.equal(readFileSync(path.join(root, 'target.qsync'), 'utf8'), 'not the space file');
    } finally {
      rmSync(path.join(folder, link));
      rmSync(path.join(folder, fifo));
    }
  });

  test("the space's key is kept in the real keyring and in no file of the app's", async () => {
    const raw = randomBytes(32);
    const key = raw.toString('base64');
    assert.deepEqual(await ok(driver(), 'plugin:sync|load_key', { spaceId: SPACE }), { key: null });
    assert.equal(await ok(driver(), 'plugin:sync|store_key', { spaceId: SPACE, key }), null);
    const { stdout } = await run('secret-tool', ['lookup', 'app', 'qingribu', 'space', SPACE]);
    assert.equal(stdout.trim(), key);
    assert.deepEqual(await ok(driver(), 'plugin:sync|load_key', { spaceId: SPACE }), { key });
    // Also after a restart: the app holds no copy of its own.
    await app.restart();
    assert.deepEqual(await ok(driver(), 'plugin:sync|load_key', { spaceId: SPACE }), { key });

    for (const base of [process.env.XDG_DATA_HOME, process.env.XDG_CONFIG_HOME, process.env.XDG_CACHE_HOME]) {
      for (const [file, bytes] of filesBelow(base)) {
        assert.ok(!bytes.includes(key) && !bytes.includes(raw), `the key is in ${file}`);
      }
    }
    assert.equal(await ok(driver(), 'plugin:sync|forget_key', { spaceId: SPACE }), null);
    assert.deepEqual(await ok(driver(), 'plugin:sync|load_key', { spaceId: SPACE }), { key: null });
    await assert.rejects(run('secret-tool', ['lookup', 'app', 'qingribu', 'space', SPACE]));
  });

  test('another process writing a device file tells the page once the burst has settled', async () => {
    await countChanges(driver());
    writeLikeASyncProgram(folder, OTHER, randomBytes(64));
    await waitFor(async () => (await changes(driver())) >= 1, { what: 'the folder-changed event' });

    // Files that are not the space's tell nothing.
    await countChanges(driver());
    writeFileSync(path.join(folder, 'notes.txt'), 'a note');
    writeFileSync(path.join(folder, '.stfolder'), '');
    await new Promise((resolve) => setTimeout(resolve, 1200));
    assert.equal(await changes(driver()), 0);

    // A burst of writes is told in one event or a few, not one each.
    for (let i = 0; i < 20; i += 1) writeLikeASyncProgram(folder, OTHER, randomBytes(64));
    await waitFor(async () => (await changes(driver())) >= 1, { what: 'the event after a burst' });
    await new Promise((resolve) => setTimeout(resolve, 1200));
    assert.ok((await changes(driver())) <= 3, `${await changes(driver())} events for 20 writes`);
  });

  describe('with a second instance on a bus of its own sharing the folder', () => {
    let second;
    before(async () => {
      second = await launchSecondInstance();
    });
    after(async () => {
      await second?.close();
    });

    test("each window has its own records' folders and keyring, and sees the other's writes", async () => {
      assert.deepEqual(await ok(second.driver, 'plugin:sync|folder'), { path: null }, 'its own desktop settings');
      await ok(second.driver, 'plugin:sync|set_folder', { path: folder });
      await ok(driver(), 'plugin:sync|store_key', { spaceId: SPACE, key: randomBytes(32).toString('base64') });
      assert.deepEqual(await ok(second.driver, 'plugin:sync|load_key', { spaceId: SPACE }), { key: null }, 'its own keyring');

      await countChanges(driver());
      await countChanges(second.driver);
      const sealed = randomBytes(1000);
      await ok(second.driver, 'plugin:sync|write', { name: OTHER, content: sealed.toString('base64') });
      await waitFor(async () => (await changes(driver())) >= 1, { what: "the first window to hear of the second's write" });
      const read = await ok(driver(), 'plugin:sync|read', { name: OTHER });
      assert.deepEqual(Buffer.from(read.content, 'base64'), sealed);

      await ok(driver(), 'plugin:sync|write', { name: DEVICE, content: sealed.toString('base64') });
      await waitFor(async () => (await changes(second.driver)) >= 1, { what: "the second window to hear of the first's write" });
      await ok(driver(), 'plugin:sync|forget_key', { spaceId: SPACE });
    });
  });
});

describe('a SIGKILL in the middle of a write of a device file', () => {
  let app;
  let folder;
  before(async () => {
    folder = mkdtempSync(path.join(process.env.QINGRIBU_SESSION_DIR, 'sync-kill-'));
    // This copy of the app holds each write a while between its flush and its rename (a test
    // build's switch); the copy started after the kill does not.
    process.env.QINGRIBU_TEST_SYNC_PAUSE_MS = '4000';
    try {
      app = await launchApp();
    } finally {
      delete process.env.QINGRIBU_TEST_SYNC_PAUSE_MS;
    }
  });
  after(async () => {
    if (app) await invoke(app.driver, 'plugin:sync|set_folder', { path: null });
    await app?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test('leaves the last whole file under its name and the half-done one hidden', async () => {
    const whole = randomBytes(100_000);
    const lost = randomBytes(100_000);
    await ok(app.driver, 'plugin:sync|set_folder', { path: folder });
    await ok(app.driver, 'plugin:sync|write', { name: DEVICE, content: whole.toString('base64') });
    const temporary = await app.signalAndRestart('SIGKILL', async (d) => {
      const watcher = watch(folder);
      const created = new Promise((resolve, reject) => {
        watcher.on('change', (_, name) => String(name).startsWith(`.${DEVICE}.tmp-`) && resolve(String(name)));
        setTimeout(() => reject(new Error('no temporary file within 20 s')), 20000);
      });
      try {
        await d.executeScript('window.qingribuBridge.invoke("plugin:sync|write", arguments[0]); return null;', {
          name: DEVICE,
          content: lost.toString('base64'),
        });
        const name = await created;
        // The window goes on answering while the write waits on its worker.
        assert.deepEqual(await ok(d, 'plugin:sync|folder'), { path: folder });
        return name;
      } finally {
        watcher.close();
      }
    });
    assert.deepEqual(readFileSync(path.join(folder, DEVICE)), whole);
    assert.ok(readdirSync(folder).includes(temporary), `${temporary} in ${readdirSync(folder)}`);
    const { entries } = await ok(app.driver, 'plugin:sync|list');
    assert.deepEqual(
      entries.map((e) => e.name),
      [DEVICE],
    );
    assert.deepEqual(Buffer.from((await ok(app.driver, 'plugin:sync|read', { name: DEVICE })).content, 'base64'), whole);
    // The next write completes.
    await ok(app.driver, 'plugin:sync|write', { name: DEVICE, content: lost.toString('base64') });
    assert.deepEqual(readFileSync(path.join(folder, DEVICE)), lost);
  });
});
