// The servers the sync tests stand on: the loopback Apache answers WebDAV as a family's server
// would (authentication, CORS for one origin, TLS from its own CA), and the fault proxy in front of
// it does each of its faults and nothing else.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { createConnection } from 'node:net';
import path from 'node:path';
import { startWebdav } from './webdav-apache.mjs';
import { startFaultProxy } from './fault-proxy.mjs';

const ORIGIN = 'http://127.0.0.1:9'; // a web edition's origin; nothing needs to listen there
const USERS = { mama: 'correct horse 晴日' };
const basic = (user, password) => `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}`;
const AUTH = { authorization: basic('mama', USERS.mama) };
const PROPFIND_BODY = '<?xml version="1.0"?><d:propfind xmlns:d="DAV:"><d:prop><d:getetag/><d:getcontentlength/>' +
  '<d:getlastmodified/><d:resourcetype/></d:prop></d:propfind>';

const dav = (url, method, { headers = {}, body, signal } = {}) =>
  fetch(url, { method, headers: { ...AUTH, ...headers }, body, redirect: 'manual', signal });

// Creates the space's collection and writes one device file the way the app does: PUT to a
// temporary name, then MOVE onto the real one.
async function writeDevice(base, name, content) {
  const temp = `${base}.${name}.up-0badf00d`;
  assert.equal((await dav(temp, 'PUT', { body: content })).status, 201);
  const moved = await dav(temp, 'MOVE', { headers: { destination: `${base}${name}`, overwrite: 'T' } });
  assert.ok([201, 204].includes(moved.status), `MOVE answered ${moved.status}`);
}

// The names a PROPFIND Depth 1 lists in a collection, with their ETags.
async function listing(base) {
  const answer = await dav(base, 'PROPFIND', { headers: { depth: '1', 'content-type': 'application/xml' }, body: PROPFIND_BODY });
  assert.equal(answer.status, 207);
  const xml = await answer.text();
  return [...xml.matchAll(/<D:href>([^<]+)<\/D:href>[\s\S]*?<lp1:getetag>([^<]+)<\/lp1:getetag>/g)]
    .map(([, href, etag]) => ({ name: decodeURIComponent(href.split('/').filter(Boolean).pop()), etag }));
}

const connect = (port) =>
  new Promise((resolve, reject) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => resolve(socket.destroy()));
    socket.once('error', reject);
  });

function httpsPropfind(url, { ca } = {}) {
  return new Promise((resolve, reject) => {
    const options = { method: 'PROPFIND', headers: { ...AUTH, depth: '0' }, ...(ca ? { ca: readFileSync(ca) } : {}) };
    const req = httpsRequest(url, options, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('the loopback Apache', () => {
  let server;
  before(async () => {
    server = await startWebdav({ cors: ORIGIN, users: USERS });
  });
  after(() => server?.stop());

  test('creates a space, takes a device file through a temporary name, lists it with an ETag and serves it', async () => {
    const base = `${server.url}space-a/`;
    assert.equal((await dav(base, 'PROPFIND', { headers: { depth: '1' } })).status, 404);
    assert.equal((await dav(base, 'MKCOL')).status, 201);
    assert.equal((await dav(`${server.url}no-parent/space/`, 'MKCOL')).status, 409);
    await writeDevice(base, 'device-a.qsync', 'first');
    await writeDevice(base, 'device-a.qsync', 'second, longer');

    const names = await listing(base);
    assert.deepEqual(names.map((entry) => entry.name).sort(), ['device-a.qsync', 'space-a']);
    assert.equal(readFileSync(path.join(server.dataDir, 'space-a', 'device-a.qsync'), 'utf8'), 'second, longer');
    const got = await dav(`${base}device-a.qsync`, 'GET');
    assert.equal(got.status, 200);
    assert.equal(await got.text(), 'second, longer');
    assert.match(got.headers.get('etag'), /^(W\/)?"[^"]+"$/);
    assert.equal((await dav(`${base}device-a.qsync`, 'DELETE')).status, 204);
  });

  test('refuses a wrong password and no password alike with 401, CORS headers included', async () => {
    for (const headers of [{ authorization: basic('mama', 'wrong') }, { authorization: basic('papa', USERS.mama) }, {}]) {
      const answer = await fetch(server.url, { method: 'PROPFIND', headers: { depth: '1', ...headers } });
      assert.equal(answer.status, 401);
      assert.equal(answer.headers.get('access-control-allow-origin'), ORIGIN);
    }
    assert.match(server.errorLog(), /authentication failure|not found/);
  });

  test('answers a CORS preflight without credentials, for exactly the one origin', async () => {
    const answer = await fetch(`${server.url}space-a/device-b.qsync`, {
      method: 'OPTIONS',
      headers: { origin: ORIGIN, 'access-control-request-method': 'PROPFIND', 'access-control-request-headers': 'authorization,depth' },
    });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers.get('access-control-allow-origin'), ORIGIN);
    const list = (name) => answer.headers.get(name).split(',').map((item) => item.trim().toLowerCase()).sort();
    assert.deepEqual(list('access-control-allow-headers'), ['authorization', 'content-type', 'depth', 'destination', 'overwrite']);
    assert.deepEqual(list('access-control-allow-methods'), ['delete', 'get', 'mkcol', 'move', 'options', 'propfind', 'put']);
    assert.deepEqual(list('access-control-expose-headers'), ['etag']);
  });

  test('sends no CORS headers when started without an origin', async () => {
    const plain = await startWebdav({ users: USERS });
    try {
      const answer = await dav(plain.url, 'PROPFIND', { headers: { depth: '0' } });
      assert.equal(answer.status, 207);
      assert.equal(answer.headers.get('access-control-allow-origin'), null);
    } finally {
      await plain.stop();
    }
  });
});

describe('the loopback Apache over TLS', () => {
  let trusted;
  let untrusted;
  before(async () => {
    [trusted, untrusted] = await Promise.all([
      startWebdav({ https: true, users: USERS }),
      startWebdav({ https: 'self-signed', users: USERS }),
    ]);
  });
  after(() => Promise.all([trusted?.stop(), untrusted?.stop()]));

  test('is trusted with the CA it gives back, and only with it', async () => {
    assert.match(trusted.url, /^https:\/\/127\.0\.0\.1:\d+\/dav\/$/);
    assert.equal(await httpsPropfind(trusted.url, { ca: trusted.caFile }), 207);
    await assert.rejects(httpsPropfind(trusted.url), /self[- ]signed|unable to (get|verify)/i);
  });

  test('the self-signed one is refused even with the other server\'s CA', async () => {
    assert.equal(untrusted.caFile, null);
    await assert.rejects(httpsPropfind(untrusted.url, { ca: trusted.caFile }), /self[- ]signed|unable to (get|verify)/i);
  });
});

describe('the fault proxy in front of Apache', () => {
  let server;
  let proxy;
  let other;
  const base = () => `${proxy.url}space-p/`;
  const arrived = () => server.accessLog().trim().split('\n').filter(Boolean).length;

  before(async () => {
    server = await startWebdav({ cors: ORIGIN, users: USERS });
    proxy = await startFaultProxy({ target: server.url });
    other = await startFaultProxy({ target: server.url });
    assert.equal((await dav(base(), 'MKCOL')).status, 201);
    await writeDevice(base(), 'device-a.qsync', 'kept');
  });
  after(async () => {
    await proxy?.stop();
    await other?.stop();
    await server?.stop();
  });

  test('with no fault forwards everything, a MOVE\'s Destination included, and logs each request', async () => {
    await proxy.set('none');
    const before = proxy.requests.length;
    await writeDevice(base(), 'device-b.qsync', 'through the proxy');
    assert.equal(readFileSync(path.join(server.dataDir, 'space-p', 'device-b.qsync'), 'utf8'), 'through the proxy');
    assert.deepEqual(proxy.requests.slice(before).map(({ method, status }) => `${method} ${status}`), ['PUT 201', 'MOVE 201']);
    assert.equal(proxy.requests.at(-1).path, '/dav/space-p/.device-b.qsync.up-0badf00d');
  });

  const answered = [
    { fault: 'status:503', status: 503 },
    { fault: 'status:507', status: 507 },
    { fault: 'status:401', status: 401 },
    { fault: `redirect:http://127.0.0.1:9/elsewhere/`, status: 307, location: 'http://127.0.0.1:9/elsewhere/dav/space-p/device-a.qsync' },
  ];
  for (const { fault, status, location } of answered) {
    test(`${fault} is answered by the proxy itself, readable cross-origin, and never reaches the server`, async () => {
      await proxy.set(fault);
      const seen = arrived();
      const answer = await dav(`${base()}device-a.qsync`, 'GET', { headers: { origin: ORIGIN } });
      assert.equal(answer.status, status);
      assert.equal(answer.headers.get('location'), location ?? null);
      assert.equal(answer.headers.get('access-control-allow-origin'), ORIGIN);
      assert.equal(arrived(), seen);
      assert.deepEqual(proxy.requests.at(-1), { method: 'GET', path: '/dav/space-p/device-a.qsync', status, fault });
      // A preflight still reaches the server, so a browser sees the fault's own status.
      const preflight = await fetch(base(), { method: 'OPTIONS', headers: { origin: ORIGIN, 'access-control-request-method': 'PROPFIND' } });
      assert.equal(preflight.status, 200);
    });
  }

  test('a fault limited to one method leaves the others alone', async () => {
    await proxy.set('status:507', { method: 'PUT' });
    assert.equal((await dav(`${base()}.device-c.qsync.up-00000001`, 'PUT', { body: 'x' })).status, 507);
    assert.equal((await dav(`${base()}device-a.qsync`, 'GET')).status, 200);
    assert.equal(existsSync(path.join(server.dataDir, 'space-p', '.device-c.qsync.up-00000001')), false);
  });

  test('stall reads the request and never answers', async () => {
    await proxy.set('stall');
    const seen = proxy.requests.length;
    await assert.rejects(dav(`${base()}device-a.qsync`, 'GET', { signal: AbortSignal.timeout(1500) }), { name: 'TimeoutError' });
    assert.deepEqual(proxy.requests.slice(seen), [{ method: 'GET', path: '/dav/space-p/device-a.qsync', status: null, fault: 'stall' }]);
  });

  test('cut-upload drops the connection halfway through a body and leaves the file on the server as it was', async () => {
    await proxy.set('cut-upload');
    const body = Buffer.alloc(256 * 1024, 'n');
    await assert.rejects(dav(`${base()}device-a.qsync`, 'PUT', { body }), TypeError);
    assert.equal(readFileSync(path.join(server.dataDir, 'space-p', 'device-a.qsync'), 'utf8'), 'kept');
    assert.equal(proxy.requests.at(-1).fault, 'cut-upload');
    // A request without a body goes through.
    assert.equal(await (await dav(`${base()}device-a.qsync`, 'GET')).text(), 'kept');
  });

  test('offline refuses connections until the fault is lifted, on the same address', async () => {
    await proxy.set('offline');
    await assert.rejects(dav(`${base()}device-a.qsync`, 'GET'), TypeError);
    await assert.rejects(connect(proxy.port), { code: 'ECONNREFUSED' });
    await proxy.set('none');
    assert.equal((await dav(`${base()}device-a.qsync`, 'GET')).status, 200);
    // Limited to a method, the port stays open and only that method's requests are dropped.
    await proxy.set('offline', { method: 'PUT' });
    await assert.rejects(dav(`${base()}device-a.qsync`, 'PUT', { body: 'x' }), TypeError);
    assert.equal((await dav(`${base()}device-a.qsync`, 'GET')).status, 200);
  });

  test('unknown faults are refused', async () => {
    for (const fault of ['status:5', 'redirect:nowhere', 'slow']) await assert.rejects(proxy.set(fault), /unknown fault/);
  });

  test('two proxies on one server keep their own logs', async () => {
    await other.set('none');
    assert.equal((await dav(`${other.url}space-p/device-a.qsync`, 'GET')).status, 200);
    assert.deepEqual(other.requests.map(({ method, status }) => `${method} ${status}`), ['GET 200']);
    assert.ok((await listing(`${other.url}space-p/`)).some((entry) => entry.name === 'device-b.qsync'));
  });
});
