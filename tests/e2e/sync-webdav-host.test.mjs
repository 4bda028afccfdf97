// The desktop host's requests to a sync server, in the real window through the page's bridge,
// against a real loopback Apache with WebDAV and basic authentication: the server kept in the
// desktop settings file and its password only in the real keyring; a space made, written (PUT to
// a temporary, MOVE onto the name), listed, read and tidied; a wrong password answered as 401;
// https through the family's own authority named in the settings file, a certificate nobody
// trusts refused; names outside the space's refused before any request. A small server of the
// test's own shows the rest: a redirect answered (never followed, the password never sent on),
// answers over the limits refused, a stall and a trickle timed out. Afterwards the password is in no file of
// the app's and not in its log.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { inPage, launchApp } from './helpers/app.mjs';
import { startWebdav } from '../servers/webdav-apache.mjs';

const run = promisify(execFile);
const USER = 'mama';
const PASSWORD = `pw-${randomBytes(9).toString('hex')}`;
const DEVICE = `device-${'0123456789abcdef'.repeat(2)}.qsync`;
const UPLOAD = `.${DEVICE}.up-0a1b2c3d`;
const MANIFEST = 'qingribu-space.json';
const LIMIT_S = 4;
const SETTINGS = () => path.join(process.env.XDG_CONFIG_HOME, 'com.qingribu.app', 'desktop.ini');

const invoke = (driver, cmd, args = {}) => inPage(driver, (c, a) => window.qingribuBridge.invoke(c, a), cmd, args);
const ok = async (driver, cmd, args) => {
  const outcome = await invoke(driver, cmd, args);
  assert.ok(!('error' in outcome), `${cmd} ${JSON.stringify(args)?.slice(0, 200)} failed: ${outcome.error}`);
  return outcome.value;
};
const rejected = async (driver, cmd, args) => {
  const outcome = await invoke(driver, cmd, args);
  assert.ok('error' in outcome, `${cmd} ${JSON.stringify(args)} was answered: ${JSON.stringify(outcome.value)}`);
  return outcome.error;
};
const dav = (driver, method, name = null, extra = {}) => ok(driver, 'plugin:sync|dav', { method, name, ...extra });
const bodyText = (answer) => Buffer.from(answer.body, 'base64').toString('utf8');

// Every file below `folder`, as [path, bytes].
function filesBelow(folder) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile())
    .map((entry) => {
      const full = path.join(entry.parentPath ?? entry.path, entry.name);
      return [full, readFileSync(full)];
    });
}

// The settings file with the authority's PEM named in it, as a person would write it.
function nameCaFile(caFile) {
  const file = SETTINGS();
  mkdirSync(path.dirname(file), { recursive: true });
  const before = existsSync(file) ? readFileSync(file, 'utf8') : null;
  const text = before ?? '';
  const line = `syncServerCaFile=${caFile}\n`;
  writeFileSync(file, text.includes('[Sync]\n') ? text.replace('[Sync]\n', `[Sync]\n${line}`) : `${text}\n[Sync]\n${line}`);
  return before;
}

// A server of the test's own for what Apache will not do on request: each path behaves one way.
async function startOddServer(redirectTo) {
  const seen = [];
  const open = new Set();
  const server = createServer((request, response) => {
    seen.push({ method: request.method, url: request.url, authorization: request.headers.authorization });
    request.resume();
    if (request.url.startsWith('/redirect/')) {
      response.writeHead(302, { Location: `${redirectTo}dav/` }).end();
    } else if (request.url.startsWith('/huge-file/')) {
      // Declares one byte over a device file's limit; the host must not wait for the rest.
      response.writeHead(200, { 'Content-Length': String(64 * 1024 * 1024 + 1) });
      response.write(Buffer.alloc(1024));
    } else if (request.url.startsWith('/huge-listing/')) {
      // No length declared: the listing grows past 4 MiB while it is read.
      response.writeHead(207, { 'Content-Type': 'application/xml' });
      const chunk = Buffer.alloc(256 * 1024, 'x');
      let sent = 0;
      const more = () => {
        while (sent < 5 * 1024 * 1024 && !response.destroyed) {
          sent += chunk.length;
          if (!response.write(chunk)) return response.once('drain', more);
        }
        response.end();
      };
      more();
    } else if (request.url.startsWith('/chatty/')) {
      // A long answer body to a MKCOL: no news to the page, never a reason to refuse.
      response.writeHead(201, { 'Content-Type': 'text/html' }).end(Buffer.alloc(1024 * 1024, 'y'));
    } else if (request.url.startsWith('/stall/')) {
      // Never answers.
    } else if (request.url.startsWith('/trickle/')) {
      // A byte a second, for ever: each wait is short, the whole request is not.
      response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      const timer = setInterval(() => response.write('x'), 1000);
      response.on('close', () => clearInterval(timer));
    } else {
      response.writeHead(404).end();
    }
  });
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => open.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    seen,
    stop: () => {
      for (const socket of open) socket.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

describe("the host's requests to a sync server", () => {
  let app;
  let plain;
  let trusted;
  let untrusted;
  let elsewhere;
  let odd;
  let settingsBefore;
  before(async () => {
    const users = { [USER]: PASSWORD };
    [plain, trusted, untrusted, elsewhere] = await Promise.all([
      startWebdav({ users }),
      startWebdav({ https: true, users }),
      startWebdav({ https: 'self-signed', users }),
      startWebdav({ users: { other: 'x' } }),
    ]);
    odd = await startOddServer(elsewhere.url.replace(/dav\/$/, ''));
    // The settings file is read at start.
    settingsBefore = nameCaFile(trusted.caFile);
    // A whole request's limit of a few seconds instead of a minute, for the trickling server.
    app = await launchApp({ driver: { env: { ...process.env, QINGRIBU_TEST_DAV_LIMIT_S: String(LIMIT_S) } } });
  });
  after(async () => {
    if (app) await invoke(app.driver, 'plugin:sync|set_server', { url: null });
    await app?.close();
    if (settingsBefore === null) rmSync(SETTINGS(), { force: true });
    else if (settingsBefore !== undefined) writeFileSync(SETTINGS(), settingsBefore);
    await Promise.all([plain, trusted, untrusted, elsewhere, odd].map((server) => server?.stop()));
  });
  const driver = () => app.driver;
  const useServer = (url, password = PASSWORD) => ok(driver(), 'plugin:sync|set_server', { url, user: USER, password });

  test('the server is kept in the settings file and its password only in the keyring', async () => {
    assert.deepEqual(await ok(driver(), 'plugin:sync|server'), { url: null, user: null });
    assert.match(await rejected(driver(), 'plugin:sync|dav', { method: 'PROPFIND', name: null }), /^plugin:sync\|dav: no-server: /);
    for (const [url, code] of [
      ['http://192.168.1.5/dav/', 'bad-address'],
      [`https://${USER}:${PASSWORD}@127.0.0.1/dav/`, 'bad-address'],
      [`${plain.url}?x=1`, 'bad-address'],
      ['ftp://127.0.0.1/', 'bad-address'],
    ]) {
      const error = await rejected(driver(), 'plugin:sync|set_server', { url, user: USER, password: PASSWORD });
      assert.match(error, new RegExp(`^plugin:sync\\|set_server: ${code}: `), url);
      assert.ok(!error.includes(PASSWORD), 'no password in an error');
    }

    const space = `${plain.url}space/`;
    const kept = await useServer(space.slice(0, -1).replace('http://127.0.0.1', 'HTTP://127.0.0.1'));
    assert.deepEqual(kept, { url: space, user: USER });
    assert.deepEqual(await ok(driver(), 'plugin:sync|server'), kept);
    const ini = readFileSync(SETTINGS(), 'utf8');
    assert.ok(ini.includes(`ServerUrl=${space}`) && ini.includes(`ServerUser=${USER}`), ini);
    assert.ok(ini.includes(`syncServerCaFile=${trusted.caFile}`), 'the hand-written authority file stays');
    assert.ok(!ini.includes(PASSWORD));
    const { stdout } = await run('secret-tool', ['lookup', 'app', 'qingribu', 'kind', 'webdav', 'url', space, 'user', USER]);
    assert.equal(stdout, PASSWORD);
  });

  test('a space is made, written through a temporary, listed, read and tidied', async () => {
    const space = path.join(plain.dataDir, 'space');
    assert.equal((await dav(driver(), 'PROPFIND')).status, 404);
    assert.equal((await dav(driver(), 'MKCOL')).status, 201);
    assert.ok(existsSync(space));

    const sealed = randomBytes(300_000);
    const put = await dav(driver(), 'PUT', UPLOAD, { body: sealed.toString('base64') });
    assert.equal(put.status, 201);
    assert.equal(put.body, '', "a write's answer body is not handed over");
    assert.deepEqual(readFileSync(path.join(space, UPLOAD)), sealed);
    assert.equal((await dav(driver(), 'MOVE', UPLOAD, { destination: DEVICE })).status, 201);
    assert.deepEqual(readdirSync(space), [DEVICE], 'the temporary became the device file');
    // The manifest the same way; a second MOVE onto an existing name replaces it.
    const manifestUpload = `.${MANIFEST}.up-ffff0000`;
    for (const text of ['{"v":1}', '{"v":1,"again":true}']) {
      await dav(driver(), 'PUT', manifestUpload, { body: Buffer.from(text).toString('base64') });
      assert.ok([201, 204].includes((await dav(driver(), 'MOVE', manifestUpload, { destination: MANIFEST })).status));
    }
    assert.equal(readFileSync(path.join(space, MANIFEST), 'utf8'), '{"v":1,"again":true}');

    const listing = await dav(driver(), 'PROPFIND');
    assert.equal(listing.status, 207);
    const xml = bodyText(listing);
    for (const part of [DEVICE, MANIFEST, 'getetag', 'getcontentlength', String(sealed.length)]) {
      assert.ok(xml.includes(part), `the listing names ${part}`);
    }
    const read = await dav(driver(), 'GET', DEVICE);
    assert.equal(read.status, 200);
    assert.deepEqual(Buffer.from(read.body, 'base64'), sealed);
    assert.match(read.etag ?? '', /^(W\/)?".+"$/);
    assert.ok(xml.includes(read.etag.replace(/^W\//, '').replace(/"/g, '')), 'the same ETag as listed');

    // Several requests in flight at once are each answered.
    const together = await inPage(
      driver(),
      (names) =>
        Promise.all(names.map((name) => window.qingribuBridge.invoke('plugin:sync|dav', { method: name ? 'GET' : 'PROPFIND', name }))),
      [DEVICE, null, MANIFEST, DEVICE],
    );
    assert.deepEqual(together.value?.map((answer) => answer.status), [200, 207, 200, 200], together.error);
    assert.equal(together.value[3].body, read.body);

    // A stale temporary is deleted; the collection made twice is the server's answer, not a failure.
    await dav(driver(), 'PUT', UPLOAD, { body: 'AAAA' });
    assert.equal((await dav(driver(), 'DELETE', UPLOAD)).status, 204);
    assert.deepEqual(readdirSync(space).sort(), [DEVICE, MANIFEST].sort());
    assert.equal((await dav(driver(), 'MKCOL')).status, 405);
    assert.equal((await dav(driver(), 'GET', `device-${'f'.repeat(32)}.qsync`)).status, 404);

    // A space whose parent is missing: MKCOL's 409 is answered for the page to name.
    await useServer(`${plain.url}missing/space/`);
    assert.equal((await dav(driver(), 'MKCOL')).status, 409);
  });

  test('a wrong password is the server\'s 401, answered', async () => {
    await useServer(`${plain.url}space/`, 'not-the-password');
    const answer = await dav(driver(), 'PROPFIND');
    assert.equal(answer.status, 401);
    await useServer(`${plain.url}space/`);
    assert.equal((await dav(driver(), 'PROPFIND')).status, 207);
  });

  test('names outside the space are refused and never reach the server', async () => {
    const before = plain.accessLog();
    for (const [method, name, extra] of [
      ['GET', '../../etc/passwd', {}],
      ['GET', 'notes.txt', {}],
      ['DELETE', `${DEVICE}/..`, {}],
      ['PUT', DEVICE, { body: 'AAAA' }],
      ['MOVE', UPLOAD, { destination: '../elsewhere.qsync' }],
      ['MKCOL', DEVICE, {}],
      ['LOCK', DEVICE, {}],
    ]) {
      const error = await rejected(driver(), 'plugin:sync|dav', { method, name, ...extra });
      assert.match(error, /^plugin:sync\|dav: bad-name: /, `${method} ${name}`);
    }
    assert.equal(plain.accessLog(), before, 'no request was made');
  });

  test('https through the authority named in the settings file works; a certificate nobody trusts is refused', async () => {
    await useServer(trusted.url);
    const answer = await dav(driver(), 'PROPFIND');
    assert.equal(answer.status, 207);

    await useServer(untrusted.url);
    const error = await rejected(driver(), 'plugin:sync|dav', { method: 'PROPFIND', name: null });
    assert.match(error, /^plugin:sync\|dav: tls: the server's certificate is not trusted/);
    assert.ok(!untrusted.accessLog().includes('PROPFIND'), 'nothing was asked of it');
  });

  test('a redirect is answered and not followed; answers over their limits and stalls are refused', { timeout: 60_000 }, async () => {
    await useServer(`${odd.url}redirect/`);
    const redirect = await dav(driver(), 'PROPFIND');
    assert.equal(redirect.status, 302);
    assert.equal(odd.seen.at(-1).authorization, `Basic ${Buffer.from(`${USER}:${PASSWORD}`).toString('base64')}`);
    assert.equal(elsewhere.accessLog(), '', 'the redirect target was never asked');

    await useServer(`${odd.url}huge-file/`);
    assert.match(await rejected(driver(), 'plugin:sync|dav', { method: 'GET', name: DEVICE }), /^plugin:sync\|dav: too-large: .*64 MiB/);
    await useServer(`${odd.url}huge-listing/`);
    assert.match(await rejected(driver(), 'plugin:sync|dav', { method: 'PROPFIND', name: null }), /^plugin:sync\|dav: too-large: .*4 MiB/);
    await useServer(`${odd.url}chatty/`);
    assert.deepEqual(await dav(driver(), 'MKCOL'), { status: 201, etag: null, body: '' });

    const closed = await startOddServer(odd.url);
    const closedUrl = closed.url;
    await closed.stop();
    await useServer(`${closedUrl}space/`);
    assert.match(await rejected(driver(), 'plugin:sync|dav', { method: 'PROPFIND', name: null }), /^plugin:sync\|dav: offline: /);

    for (const stalling of ['stall', 'trickle']) {
      await useServer(`${odd.url}${stalling}/`);
      const started = Date.now();
      assert.match(
        await rejected(driver(), 'plugin:sync|dav', { method: 'GET', name: DEVICE }),
        new RegExp(`^plugin:sync\\|dav: timeout: the server did not answer within ${LIMIT_S} s`),
        stalling,
      );
      assert.ok(Date.now() - started < (LIMIT_S + 3) * 1000, `${stalling} was given up on in time`);
    }
  });

  test('forgetting the server removes its password; the password is in no file of the app and not in its log', async () => {
    await useServer(`${plain.url}space/`);
    assert.deepEqual(await ok(driver(), 'plugin:sync|set_server', { url: null }), { url: null, user: null });
    assert.deepEqual(await ok(driver(), 'plugin:sync|server'), { url: null, user: null });
    await assert.rejects(run('secret-tool', ['lookup', 'app', 'qingribu', 'kind', 'webdav']));
    assert.ok(!readFileSync(SETTINGS(), 'utf8').includes('ServerUrl'));

    const header = Buffer.from(`${USER}:${PASSWORD}`).toString('base64');
    for (const base of [process.env.XDG_DATA_HOME, process.env.XDG_CONFIG_HOME, process.env.XDG_CACHE_HOME]) {
      for (const [file, bytes] of filesBelow(base)) {
        assert.ok(!bytes.includes(PASSWORD) && !bytes.includes(header), `the password is in ${file}`);
      }
    }
    const log = app.log();
    assert.ok(!log.includes(PASSWORD) && !log.includes(header), 'the password is in the log');
  });
});
