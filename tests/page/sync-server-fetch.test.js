// The web edition's requests, made with fetch against a real HTTP server on loopback: Basic
// authentication from the kept account, the WebDAV headers, the names percent-encoded, a redirect
// never followed, and every way of getting no answer (refused, stalled, too large) told as its
// cause rather than as an answer.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { fetchDavRequest } from '../../page/sync/dav-requests.js';

const seen = [];
let behave = () => null;
const server = createServer((req, res) => {
  let body = '';
  req.on('data', (chunk) => (body += chunk));
  req.on('end', () => {
    seen.push({ method: req.method, url: req.url, headers: req.headers, body });
    if (behave(req, res) !== null) return;
    res.writeHead(req.method === 'PROPFIND' ? 207 : 201, { ETag: '"e1"' });
    res.end(req.method === 'PROPFIND' ? '<d:multistatus xmlns:d="DAV:"/>' : '');
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
after(() => server.close());
const base = `http://127.0.0.1:${server.address().port}/dav/晴日簿/`.replace('晴日簿', encodeURIComponent('晴日簿'));
const account = { url: base, user: '妈妈', password: 'app:pw 1' };
const request = (options) => fetchDavRequest(async () => account, options);
const DEVICE = `device-${'a'.repeat(32)}.qsync`;

test('requests carry Basic authentication and the WebDAV headers, names percent-encoded under the address', async () => {
  seen.length = 0;
  const ask = request();
  const listing = await ask({ method: 'PROPFIND', name: null });
  assert.equal(listing.status, 207);
  assert.match(new TextDecoder().decode(listing.body), /multistatus/);
  await ask({ method: 'PUT', name: `.${DEVICE}.up-0a1b2c3d`, body: new Uint8Array([1, 2, 3]) });
  await ask({ method: 'MOVE', name: `.${DEVICE}.up-0a1b2c3d`, destination: DEVICE });
  const [propfind, put, move] = seen;
  const auth = `Basic ${Buffer.from('妈妈:app:pw 1', 'utf8').toString('base64')}`;
  assert.deepEqual(
    seen.map(({ method, url, headers }) => [method, url, headers.authorization]),
    [
      ['PROPFIND', '/dav/%E6%99%B4%E6%97%A5%E7%B0%BF/', auth],
      ['PUT', `/dav/%E6%99%B4%E6%97%A5%E7%B0%BF/.${DEVICE}.up-0a1b2c3d`, auth],
      ['MOVE', `/dav/%E6%99%B4%E6%97%A5%E7%B0%BF/.${DEVICE}.up-0a1b2c3d`, auth],
    ],
  );
  assert.equal(propfind.headers.depth, '1');
  assert.match(propfind.body, /<d:getetag\/>/);
  assert.equal(put.body, '\u0001\u0002\u0003');
  assert.equal(move.headers.destination, `${base}${DEVICE}`);
  assert.equal(move.headers.overwrite, 'T');
});

test('no answer is an answer: redirects, refusals, stalls and oversized bodies each have their cause', async () => {
  const rows = [
    {
      what: 'a redirect to another host is not followed',
      behave: (req, res) => (req.url.startsWith('/dav/') ? (res.writeHead(302, { Location: 'http://127.0.0.2:9/steal' }), res.end()) : null),
      status: 302,
    },
    {
      what: 'a stall before the answer',
      behave: () => undefined,
      limits: { wholeMs: 300 },
      code: 'timeout',
    },
    {
      what: 'a stall inside the body',
      behave: (req, res) => (res.writeHead(200, { 'Content-Type': 'application/octet-stream' }), res.write('x'), undefined),
      limits: { stallMs: 200 },
      code: 'timeout',
    },
    {
      what: 'a body said to be too large',
      behave: (req, res) => (res.writeHead(200, { 'Content-Length': 2048 }), res.end('x'.repeat(2048))),
      limits: { fileBytes: 1024 },
      code: 'too-large',
    },
    {
      what: 'a body that turns out too large',
      behave: (req, res) => {
        res.writeHead(200);
        for (let i = 0; i < 8; i += 1) res.write('x'.repeat(256));
        res.end();
      },
      limits: { fileBytes: 1024 },
      code: 'too-large',
    },
  ];
  for (const row of rows) {
    seen.length = 0;
    behave = row.behave;
    const asked = request({ limits: row.limits })({ method: 'GET', name: DEVICE });
    if (row.code) await assert.rejects(asked, { code: row.code, file: DEVICE }, row.what);
    else assert.equal((await asked).status, row.status, row.what);
    assert.equal(seen.length <= 1, true, `${row.what}: asked once, nothing followed`);
  }
  behave = () => null;
  const closed = createServer();
  await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
  const { port } = closed.address();
  await new Promise((resolve) => closed.close(resolve));
  await assert.rejects(fetchDavRequest(async () => ({ ...account, url: `http://127.0.0.1:${port}/` }))({ method: 'PROPFIND', name: null }), { code: 'offline' });
  await assert.rejects(fetchDavRequest(async () => null)({ method: 'PROPFIND', name: null }), { code: 'no-server' });
});
