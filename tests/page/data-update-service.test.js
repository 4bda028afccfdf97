// The project's own update service (tools/update-service): its answers from a releases file, its
// refusals, and the CORS answers a browser engine needs for a call from the app origin.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createUpdateService } from '../../tools/update-service/server.mjs';

const dir = mkdtempSync(path.join(tmpdir(), 'qingribu-releases-'));
const releasesFile = path.join(dir, 'releases.json');
const RELEASES = {
  qingribu: [
    { version: '1.0.0', downloadUrl: 'https://example.com/1.0.0' },
    { version: '1.9.0', platforms: ['gtk', 'web'], changelog: '九', downloadUrl: 'https://example.com/1.9.0' },
    { version: '1.10.0', platforms: ['gtk'], changelog: '十', downloadUrl: 'https://example.com/1.10.0' },
  ],
};
let service;
let base;

before(async () => {
  writeFileSync(releasesFile, JSON.stringify(RELEASES));
  service = createUpdateService({ releasesFile, allowedOrigins: ['app://qingribu'] });
  await new Promise((resolve) => service.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${service.address().port}`;
});
after(() => {
  service.close();
  rmSync(dir, { recursive: true, force: true });
});

async function call({ method = 'POST', path: where = '/api/update/check', body, headers = {} }) {
  const response = await fetch(base + where, { method, body, headers });
  const text = await response.text();
  return { status: response.status, headers: response.headers, body: text ? JSON.parse(text) : null };
}

const check = (platform, currentVersion, product = 'qingribu') =>
  call({ body: JSON.stringify({ product, platform, currentVersion }), headers: { 'Content-Type': 'application/json' } });

test('answers: the newest release for the platform when it is newer than the running version', async () => {
  const cases = [
    ['gtk', '1.0.0', { hasUpdate: true, version: '1.10.0', downloadUrl: 'https://example.com/1.10.0', changelog: '十' }],
    ['gtk', '1.9.5', { hasUpdate: true, version: '1.10.0', downloadUrl: 'https://example.com/1.10.0', changelog: '十' }],
    ['web', '1.0.0', { hasUpdate: true, version: '1.9.0', downloadUrl: 'https://example.com/1.9.0', changelog: '九' }],
    ['android', '0.9', { hasUpdate: true, version: '1.0.0', downloadUrl: 'https://example.com/1.0.0' }],
    ['android', '1.0.0', { hasUpdate: false }],
    ['gtk', '1.10.0', { hasUpdate: false }],
    ['gtk', '2.0', { hasUpdate: false }],
  ];
  for (const [platform, version, expected] of cases) {
    const answer = await check(platform, version);
    assert.deepEqual({ status: answer.status, body: answer.body }, { status: 200, body: expected }, `${platform} ${version}`);
  }
});

test('refusals are JSON error objects with their status', async () => {
  const cases = [
    [{ body: '{"product":' }, 400],
    [{ body: '[]' }, 400],
    [{ body: '{"product":"qingribu","platform":"gtk"}' }, 400],
    [{ body: '{"product":"qingribu","platform":"gtk","currentVersion":"v1"}' }, 400],
    [{ body: '{"product":"other","platform":"gtk","currentVersion":"1.0.0"}' }, 404],
    [{ body: JSON.stringify({ pad: 'x'.repeat(20000) }) }, 413],
    [{ method: 'GET' }, 405],
    [{ path: '/api/update/other', body: '{}' }, 404],
  ];
  for (const [request, status] of cases) {
    const answer = await call(request);
    assert.equal(answer.status, status, JSON.stringify(request).slice(0, 80));
    assert.equal(typeof answer.body.error, 'string');
  }
});

test('CORS: the app origin may call, preflight included; other origins may not', async () => {
  const preflight = (origin) =>
    call({ method: 'OPTIONS', headers: { Origin: origin, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'content-type' } });
  const allowed = await preflight('app://qingribu');
  assert.equal(allowed.status, 204);
  assert.equal(allowed.headers.get('access-control-allow-origin'), 'app://qingribu');
  assert.equal(allowed.headers.get('access-control-allow-methods'), 'POST');
  assert.match(allowed.headers.get('access-control-allow-headers'), /content-type/i);

  const foreign = await preflight('https://elsewhere.example');
  assert.equal(foreign.status, 403);
  assert.equal(foreign.headers.get('access-control-allow-origin'), null);

  const post = await call({ body: '{"product":"qingribu","platform":"gtk","currentVersion":"1.0.0"}', headers: { Origin: 'app://qingribu', 'Content-Type': 'application/json' } });
  assert.equal(post.status, 200);
  assert.equal(post.headers.get('access-control-allow-origin'), 'app://qingribu');
  assert.equal(post.headers.get('vary'), 'Origin');
});

test('a release published by editing the file is answered without a restart; a broken file stops the start', async () => {
  writeFileSync(releasesFile, JSON.stringify({ qingribu: [...RELEASES.qingribu, { version: '2.0.0', downloadUrl: 'https://example.com/2' }] }));
  assert.equal((await check('gtk', '1.10.0')).body.version, '2.0.0');
  const broken = path.join(dir, 'broken.json');
  for (const [text, message] of [
    ['{', /broken\.json/],
    ['{"qingribu":[{"version":"1.0"}]}', /downloadUrl/],
    ['{"qingribu":[{"version":"x","downloadUrl":"https://e"}]}', /version/],
    ['{"qingribu":[{"version":"1.0","downloadUrl":"javascript:alert(1)"}]}', /downloadUrl/],
  ]) {
    writeFileSync(broken, text);
    assert.throws(() => createUpdateService({ releasesFile: broken }), message);
  }
});
