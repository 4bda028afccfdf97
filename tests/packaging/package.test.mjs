// The app as a Debian user gets it: the files `cmake --install` lays out, the .deb CPack builds
// from the release build (its metadata valid, lintian without errors), and, as root, the
// package installed with dpkg, started from /usr/bin under the private desktop showing its
// window, and removed again without leaving a file behind.
// Run inside scripts/with-desktop-session.sh after scripts/build.sh release.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, readdir, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { colourfulness, decodePng, inkPixels } from '../e2e/helpers/png.mjs';
import { waitFor } from '../e2e/helpers/session.mjs';

const run = promisify(execFile);
const root = fileURLToPath(new URL('../../', import.meta.url));
const build = join(root, 'out/release');
const PACKAGE = 'qingribu';
const isRoot = process.getuid?.() === 0;

async function filesUnder(dir) {
  const found = [];
  for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isDirectory()) found.push(relative(dir, join(entry.path ?? entry.parentPath, entry.name)));
  }
  return found.sort();
}

async function expectedFiles() {
  return (await readFile(join(root, 'tests/packaging/installed-files.txt'), 'utf8')).split('\n').filter(Boolean).sort();
}

// dpkg waits for nobody: another apt or dpkg run on the machine holds its lock for a while.
async function dpkg(...args) {
  const end = Date.now() + 300000;
  for (;;) {
    try {
      return await run('dpkg', args, { env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' } });
    } catch (error) {
      if (!/lock/i.test(String(error.stderr)) || Date.now() > end) throw error;
      await new Promise((resolve) => setTimeout(resolve, 2000));
    }
  }
}

const isInstalled = () =>
  run('dpkg-query', ['-W', '-f=${Status}', PACKAGE]).then(
    ({ stdout }) => stdout.includes('install ok installed'),
    () => false,
  );

describe('the Debian package', () => {
  let scratch;
  let deb;
  before(async () => {
    assert.ok(existsSync(join(build, 'host/gtk/qingribu')), 'a release build: run scripts/build.sh release first');
    scratch = await mkdtemp(join(tmpdir(), 'qingribu-package-'));
  });
  after(async () => {
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  test('cmake --install into a DESTDIR holds exactly the expected files', async () => {
    const destdir = join(scratch, 'destdir');
    await run('cmake', ['--install', build, '--prefix', '/usr'], { env: { ...process.env, DESTDIR: destdir } });
    assert.deepEqual(await filesUnder(destdir), await expectedFiles());
  });

  test('the desktop entry and the AppStream metainfo are valid, the release is this version', async () => {
    await run('desktop-file-validate', [join(root, 'packaging/com.qingribu.app.desktop')]);
    const metainfo = join(root, 'packaging/com.qingribu.app.metainfo.xml');
    const { stdout } = await run('appstreamcli', ['validate', '--no-net', '--pedantic', metainfo]);
    assert.match(stdout, /Validation was successful/);
    const version = (await readFile(join(root, 'CMakeLists.txt'), 'utf8')).match(/project\(\w+ VERSION ([\d.]+)/)[1];
    const newest = (await readFile(metainfo, 'utf8')).match(/<release version="([^"]+)"/)[1];
    assert.equal(newest, version, 'the newest release in the metainfo is the project version');
  });

  test('CPack builds a .deb of exactly those files whose Depends come from the linked libraries', async () => {
    const out = join(scratch, 'package');
    await run('cpack', ['-B', out], { cwd: build });
    deb = join(out, (await readdir(out)).find((name) => name.endsWith('.deb')));
    const { stdout: listing } = await run('dpkg-deb', ['-c', deb]);
    const files = listing
      .split('\n')
      .filter((line) => line.startsWith('-'))
      .map((line) => line.slice(line.indexOf('./') + 2))
      .sort();
    assert.deepEqual(files, await expectedFiles());
    const { stdout: depends } = await run('dpkg-deb', ['-f', deb, 'Depends']);
    for (const needed of ['fonts-wqy-microhei', 'fonts-noto-color-emoji', 'libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libbrotli1', 'libc6']) {
      assert.match(depends, new RegExp(`(^|, )${needed.replace(/[.]/g, '\\.')}( |,|$)`), `Depends: ${depends}`);
    }
  });

  test('lintian finds no error in the .deb', async (t) => {
    assert.ok(deb, 'the .deb was built');
    let output;
    try {
      ({ stdout: output } = await run('lintian', ['--fail-on', 'error', '--no-tag-display-limit', deb]));
    } catch (error) {
      assert.fail(`lintian failed (exit ${error.code}):\n${error.stdout}${error.stderr}`);
    }
    t.diagnostic(`lintian: ${output.trim() || 'no tags'}`);
    assert.doesNotMatch(output, /^E: /m);
  });

  describe('installed on this machine', { skip: !isRoot && 'installing a package needs root' }, () => {
    let installedFiles = [];
    before(async () => {
      assert.ok(deb, 'the .deb was built');
      if (await isInstalled()) await dpkg('--purge', PACKAGE); // left over from an interrupted run
      await dpkg('-i', deb);
      const { stdout } = await run('dpkg-query', ['-L', PACKAGE]);
      installedFiles = [];
      for (const path of stdout.split('\n').filter(Boolean)) {
        if ((await stat(path)).isFile()) installedFiles.push(path);
      }
    });
    after(async () => {
      if (await isInstalled()) await dpkg('--purge', PACKAGE);
    });

    test('dpkg installed the expected files under /usr', async () => {
      assert.deepEqual(
        installedFiles.map((path) => path.slice(1)).sort(),
        await expectedFiles(),
      );
    });

    test('/usr/bin/qingribu starts and shows its window with the page drawn', async (t) => {
      const app = spawn('/usr/bin/qingribu', [], { stdio: ['ignore', 'ignore', 'pipe'] });
      let log = '';
      app.stderr.on('data', (chunk) => {
        log += chunk;
      });
      const exited = new Promise((resolve) => app.once('exit', resolve));
      try {
        // The window of the app's class, at the size it opens with.
        const id = await waitFor(
          async () => {
            const { stdout } = await run('xwininfo', ['-root', '-tree']);
            const line = stdout.split('\n').find((l) => /\("qingribu" "[^"]*"\)\s+\d+x\d+/.test(l) && /\b1024x720\b/.test(l));
            return line && line.trim().split(/\s+/)[0];
          },
          // A first start after installing can wait on the system's font and icon caches.
          { timeoutMs: 60000, what: () => `the qingribu window (app log: ${log})` },
        );
        const shots = join(root, 'artifacts/screenshots');
        await mkdir(shots, { recursive: true });
        const shot = join(shots, 'installed-package.png');
        const image = await waitFor(
          async () => {
            await run('import', ['-window', id, '-depth', '8', `PNG24:${shot}`]);
            const picture = decodePng(await readFile(shot));
            return colourfulness(picture).colouredShare > 0.01 && inkPixels(picture) > 500 && picture;
          },
          { timeoutMs: 30000, what: 'the page to be drawn in the window' },
        );
        t.diagnostic(`window ${id}: ${image.width}x${image.height}, screenshot ${shot}`);
      } finally {
        app.kill('SIGTERM');
        await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 10000))]);
        if (app.exitCode === null && app.signalCode === null) app.kill('SIGKILL');
      }
    });

    test('removing the package removes every file it installed', async () => {
      assert.ok(installedFiles.length > 0);
      await dpkg('--purge', PACKAGE);
      assert.equal(await isInstalled(), false);
      const left = installedFiles.filter((path) => existsSync(path));
      assert.deepEqual(left, []);
      assert.equal(existsSync('/usr/share/doc/qingribu'), false, 'the package’s own folder is gone');
    });
  });
});
