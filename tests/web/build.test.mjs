// The web edition's build output and the server that serves it, without a browser: the same page
// bundle as the desktop edition and nothing of the host bridge, a manifest a browser can install,
// a precache list of every file, the headers file and how the local server applies it.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { CONTENT_SECURITY_POLICY } from '../../build/web-headers.mjs';
import { listFiles } from '../../build/bundle-web.mjs';
import { themes } from '../../page/foundation/themes.js';
import { headersFor, parseHeadersFile } from '../../tools/serve-web/headers-file.mjs';
import { serveWebFolder } from '../../tools/serve-web/static-server.mjs';
import { ensureDistBuilt } from '../browser/helpers/dist-build.mjs';
import { buildEdition, ROOT, SUB_PATH } from './helpers/web-session.mjs';

let built;
let files;
const read = (file) => readFileSync(path.join(built.out, file));
before(async () => {
  built = await buildEdition('build-check');
  files = listFiles(built.out);
});

// Width and height from a PNG's header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

test('the page bundle is the desktop one, renamed after its content, and nothing of the host bridge ships', () => {
  const dist = ensureDistBuilt();
  const script = files.find((f) => /^assets\/index-[0-9a-f]{10}\.js$/.test(f));
  const styles = files.find((f) => /^assets\/index-[0-9a-f]{10}\.css$/.test(f));
  assert.ok(script && styles, files.join(' '));
  assert.deepEqual(read(script), readFileSync(path.join(dist, 'assets/index-DTTNLItR.js')));
  assert.deepEqual(read(styles), readFileSync(path.join(dist, 'assets/index-RNG5HH_t.css')));
  for (const file of [script, styles]) {
    const hash = createHash('sha256').update(read(file)).digest('hex').slice(0, 10);
    assert.ok(file.includes(hash), file);
  }
  const html = read('index.html').toString();
  assert.ok(html.includes(`src="./${script}"`) && html.includes(`href="./${styles}"`));
  assert.ok(!html.includes('index-DTTNLItR') && !html.includes('index-RNG5HH_t'));
  // Every address of the document is relative, so any sub-path works.
  assert.deepEqual(html.match(/(?:src|href)="\/[^"]*"/g), null);
  for (const file of files) {
    const text = read(file).toString('latin1');
    assert.ok(!text.includes('qingribu-bridge-request') && !text.includes('plugin:notification'), file);
  }
});

test('the manifest names the app in Chinese, stays relative to where it is served and has its icons', () => {
  const manifest = JSON.parse(read('manifest.json'));
  const warm = themes[0];
  assert.equal(warm.id, 'warm'); // the page's look without a stored theme
  assert.deepEqual(
    { name: manifest.name, short: manifest.short_name, lang: manifest.lang, start: manifest.start_url,
      scope: manifest.scope, id: manifest.id, display: manifest.display,
      theme: manifest.theme_color, background: manifest.background_color },
    { name: '晴日簿', short: '晴日簿', lang: 'zh-CN', start: './', scope: './', id: './', display: 'standalone',
      theme: warm.accent, background: warm.bg },
  );
  const icons = manifest.icons.map(({ src, sizes, purpose }) => [purpose, sizes, pngSize(read(src)) === sizes]);
  assert.deepEqual(icons, [
    ['any', '192x192', true], ['any', '512x512', true], ['maskable', '192x192', true], ['maskable', '512x512', true],
  ]);
  assert.ok(manifest.icons.every(({ src }) => !src.startsWith('/')));
});

test('the worker precaches every file of the build, each with its content revision, named by version', async () => {
  const listed = [...read('sw.js').toString().matchAll(/\{url:"([^"]+)",revision:"([0-9a-f]{16})"\}/g)];
  assert.deepEqual(listed.map((m) => m[1]), files.filter((f) => f !== 'sw.js' && f !== '_headers'));
  for (const [, url, revision] of listed) {
    assert.equal(revision, createHash('sha256').update(read(url)).digest('hex').slice(0, 16), url);
  }
  assert.match(built.buildVersion, /^1\.0\.0\+[0-9a-f]{8}$/);
  assert.ok(read('sw.js').includes(built.buildVersion));
  // The same sources give the same version; another app version gives another.
  assert.equal((await buildEdition('build-check-again')).buildVersion, built.buildVersion);
  assert.notEqual((await buildEdition('build-check-next', { version: '1.0.2' })).buildVersion.split('+')[1],
    built.buildVersion.split('+')[1]);
});

test('the headers file gives every path the policy, and long caching to content-named files only', () => {
  const rules = parseHeadersFile(read('_headers').toString());
  const cases = [
    ['/', 'no-cache'],
    ['/index.html', 'no-cache'],
    ['/sw.js', 'no-cache'],
    ['/manifest.json', 'no-cache'],
    ['/icons/icon-maskable-512.png', 'no-cache'],
    ['/assets/icons/logo.png', 'no-cache'],
    ['/assets/icon-192-Dg68OXUo.png', 'no-cache'],
    ['/assets/index-0123456789.js', 'public, max-age=31536000, immutable'],
    ['/assets/index-0123456789.css', 'public, max-age=31536000, immutable'],
  ];
  for (const [urlPath, caching] of cases) {
    const headers = headersFor(rules, urlPath);
    assert.equal(headers['Cache-Control'], caching, urlPath);
    assert.equal(headers['Content-Security-Policy'], CONTENT_SECURITY_POLICY, urlPath);
    assert.equal(headers['X-Content-Type-Options'], 'nosniff', urlPath);
  }
  for (const file of files.filter((f) => f !== '_headers')) {
    assert.ok(headersFor(rules, `/${file}`)['Cache-Control'], `${file} has a caching rule`);
  }
  assert.throws(() => parseHeadersFile('Cache-Control: no-cache\n'), /line 1/);
  assert.throws(() => parseHeadersFile('assets/*\n  A: b\n'), /must start with "\/"/);
});

test('the server answers under its sub-path only, with the file\'s headers, and never beyond its folder', async () => {
  const server = await serveWebFolder({ root: built.out, base: SUB_PATH });
  const origin = new URL(server.url).origin;
  const get = (address, init) => fetch(origin + address, { redirect: 'manual', ...init });
  try {
    const document = await get(SUB_PATH);
    assert.equal(document.status, 200);
    assert.equal(document.headers.get('cache-control'), 'no-cache');
    assert.equal(document.headers.get('content-security-policy'), CONTENT_SECURITY_POLICY);
    assert.equal((await get(SUB_PATH.slice(0, -1))).headers.get('location'), SUB_PATH);
    assert.equal((await get(`${SUB_PATH}manifest.json`)).headers.get('content-type'), 'application/manifest+json; charset=utf-8');
    const again = await get(SUB_PATH, { headers: { 'if-none-match': document.headers.get('etag') } });
    assert.equal(again.status, 304);
    for (const refused of ['/index.html', `${SUB_PATH}_headers`, `${SUB_PATH}%2e%2e/%2e%2e/package.json`, `${SUB_PATH}nothing.js`]) {
      assert.equal((await get(refused)).status, 404, refused);
    }
    assert.equal((await get(SUB_PATH, { method: 'POST' })).status, 405);
    // A page opened deeper inside the folder is sent to the app; a file asked for there is not found.
    // (fetch sends a mode of its own: a browser's opening of a page is asked for by hand.)
    const deep = await new Promise((resolve, reject) => {
      http.get(`${origin}${SUB_PATH}deep/link`, { headers: { 'sec-fetch-mode': 'navigate', accept: 'text/html' } }, (response) => {
        response.resume();
        resolve(response);
      }).on('error', reject);
    });
    assert.equal(deep.statusCode, 302);
    assert.equal(deep.headers.location, SUB_PATH);
    assert.equal(deep.headers['content-security-policy'], CONTENT_SECURITY_POLICY);
    assert.equal((await get(`${SUB_PATH}deep/assets/index.js`)).status, 404);
  } finally {
    await server.close();
  }
});

test('serve-web.sh refuses a bad port or an unknown argument with a clear message', () => {
  const cases = [
    [['--port', 'http'], 2, /--port wants a number from 1 to 65535, not 'http'/],
    [['--port', '70000'], 2, /not '70000'/],
    [['--bind', '0.0.0.0'], 2, /unknown argument '--bind'/],
  ];
  for (const [args, status, message] of cases) {
    const run = spawnSync(path.join(ROOT, 'scripts', 'serve-web.sh'), args, { encoding: 'utf8' });
    assert.equal(run.status, status, args.join(' '));
    assert.match(run.stderr, message);
  }
});
