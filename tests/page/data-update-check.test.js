// The update card against real loopback servers: a server with canned answers for every kind of
// answer, and the project's own update service. The desktop host's bridge is stood in for by its
// global with a version service, as the host injects it.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { installDom } from './helpers/dom-env.js';
import { checkForUpdate, wireUpdateCheck } from '../../page/updates/update-wiring.js';
import { renderVersionLabel } from '../../page/updates/version-label.js';
import { useVersionSource } from '../../page/updates/version-source.js';
import { chooseEdition } from '../../page/editions/choose-edition.js';
import { renderSettingsPage } from '../../page/settings/settings-view.js';
import { createUpdateService } from '../../tools/update-service/server.mjs';

const RELEASES = fileURLToPath(new URL('../../tools/update-service/releases.example.json', import.meta.url));

// Canned answers by path; "/hang" accepts the request and never answers.
const ANSWERS = new Map();
const received = [];
let canned;
let service;
let closed; // an address where nothing listens

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}`)));
}

before(async () => {
  canned = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      received.push({ path: request.url, method: request.method, type: request.headers['content-type'], body });
      if (request.url === '/trickle') {
        // Headers and the start of a body, then nothing more.
        response.writeHead(200, { 'Content-Type': 'application/json' });
        response.write('{"hasUpdate":true,"changelog":"');
        return;
      }
      const answer = ANSWERS.get(request.url);
      if (!answer) return; // never answers
      response.writeHead(answer.status ?? 200, { 'Content-Type': answer.type ?? 'application/json' });
      response.end(answer.body);
    });
  });
  canned.url = await listen(canned);
  service = createUpdateService({ releasesFile: RELEASES });
  service.url = await listen(service);
  const spare = createServer();
  closed = await listen(spare);
  await new Promise((resolve) => spare.close(resolve));
});
after(() => {
  canned.closeAllConnections();
  canned.close();
  service.close();
  delete globalThis.__UPDATE_SERVICE_URL__;
});

// The host's globals, and the edition start-up would choose for them.
function hostWithVersion(answer) {
  globalThis.qingribu = { host: 'gtk', app: { getVersion: () => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer)) } };
  useVersionSource(chooseEdition().version);
}
function plainWebPage() {
  delete globalThis.qingribu;
  useVersionSource(chooseEdition().version);
}

beforeEach(() => {
  installDom();
  wireUpdateCheck();
  received.length = 0;
  hostWithVersion('1.0.0');
  delete globalThis.__UPDATE_SERVICE_URL__;
});
after(plainWebPage);

const byId = (id) => document.getElementById(id);
const status = () => ({ className: byId('updateStatus').className, html: byId('updateStatus').innerHTML });
const button = () => ({ disabled: byId('checkUpdateBtn').disabled, text: byId('checkUpdateBtn').textContent });
const USABLE = { disabled: false, text: '检查更新' };

test('the status shown for each kind of answer', async (t) => {
  const hostile = '<img src=x onerror="window.__leak=1">';
  const cases = [
    {
      name: 'a newer version with its change log',
      answer: { body: JSON.stringify({ hasUpdate: true, version: '1.1.0', changelog: '修复\n新增', downloadUrl: 'https://example.com/d/1.1.0' }) },
      className: 'update-status has-update',
      html: '<strong>发现新版本 v1.1.0</strong><br><span class="up-changelog">修复\n新增</span><br>' +
        '<a class="btn small green" href="https://example.com/d/1.1.0" target="_blank" rel="noopener">下载 v1.1.0</a>',
    },
    {
      name: 'a newer version without change log; any true-ish hasUpdate counts',
      answer: { body: JSON.stringify({ hasUpdate: 'yes', version: '2.0.0', downloadUrl: 'http://example.com/2' }) },
      className: 'update-status has-update',
      html: '<strong>发现新版本 v2.0.0</strong><br>' +
        '<a class="btn small green" href="http://example.com/2" target="_blank" rel="noopener">下载 v2.0.0</a>',
    },
    { name: 'no hasUpdate', answer: { body: '{"version":"9.9.9"}' }, className: 'update-status latest', html: '已是最新版本（v1.0.0）' },
    { name: 'hasUpdate 0', answer: { body: '{"hasUpdate":0,"version":"9.9.9"}' }, className: 'update-status latest', html: '已是最新版本（v1.0.0）' },
    { name: 'a JSON null body', answer: { body: 'null' }, className: 'update-status latest', html: '已是最新版本（v1.0.0）' },
    {
      name: 'an HTTP error with a JSON body',
      answer: { status: 500, body: '{"error":"boom"}' },
      className: 'update-status latest',
      html: '已是最新版本（v1.0.0）',
    },
    {
      name: 'an HTTP error with an HTML body',
      answer: { status: 502, type: 'text/html', body: '<html><body>Bad gateway</body></html>' },
      className: 'update-status error',
      html: '检查失败，请稍后重试',
    },
    {
      name: 'a download address that is not a web address gives no link',
      answer: { body: JSON.stringify({ hasUpdate: true, version: '1.1.0', changelog: 'x', downloadUrl: 'javascript:alert(1)' }) },
      className: 'update-status has-update',
      html: '<strong>发现新版本 v1.1.0</strong><br><span class="up-changelog">x</span>',
    },
    ...['file:///etc/passwd', '/download', 'java\nscript:alert(1)', ''].map((downloadUrl) => ({
      name: `no link for ${JSON.stringify(downloadUrl)}`,
      answer: { body: JSON.stringify({ hasUpdate: true, version: '1.1.0', downloadUrl }) },
      className: 'update-status has-update',
      html: '<strong>发现新版本 v1.1.0</strong>',
    })),
  ];
  for (const [index, c] of cases.entries()) {
    await t.test(c.name, async () => {
      ANSWERS.set(`/case${index}`, c.answer);
      await checkForUpdate({ endpoint: `${canned.url}/case${index}` });
      assert.deepEqual(status(), { className: c.className, html: c.html });
      assert.deepEqual(button(), USABLE);
    });
  }

  await t.test('mark-up and quotes in every text stay text; the address keeps its quotes', async () => {
    const url = `https://example.com/a"b'c<d>?q=1&r=2`;
    ANSWERS.set('/hostile', { body: JSON.stringify({ hasUpdate: true, version: `1.1"<b>`, changelog: hostile, downloadUrl: url }) });
    await checkForUpdate({ endpoint: `${canned.url}/hostile` });
    const box = byId('updateStatus');
    assert.equal(box.querySelector('img, b'), null);
    assert.equal(box.querySelector('strong').textContent, '发现新版本 v1.1"<b>');
    assert.equal(box.querySelector('.up-changelog').textContent, hostile);
    const link = box.querySelector('a');
    assert.equal(link.getAttribute('href'), url);
    assert.equal(link.textContent, '下载 v1.1"<b>');
    assert.deepEqual([...link.attributes].map((a) => a.name), ['class', 'href', 'target', 'rel']);
  });

  await t.test('a refused connection', async () => {
    await checkForUpdate({ endpoint: `${closed}/api/update/check` });
    assert.deepEqual(status(), { className: 'update-status error', html: '检查失败，请稍后重试' });
    assert.deepEqual(button(), USABLE);
  });

  // A valid answer of 5 MB froze the page for half a minute and put the whole text in the card.
  await t.test('answers too large or too slow to read fail within the bound; a long changelog is cut', async () => {
    ANSWERS.set('/huge', { body: JSON.stringify({ hasUpdate: true, version: '9.0.0', changelog: '长'.repeat(5 * 1024 * 1024 / 3) }) });
    await checkForUpdate({ endpoint: `${canned.url}/huge` });
    assert.deepEqual(status(), { className: 'update-status error', html: '检查失败，请稍后重试' });
    await checkForUpdate({ endpoint: `${canned.url}/trickle`, timeoutMs: 300 });
    assert.deepEqual(status(), { className: 'update-status error', html: '检查失败，请稍后重试' });
    assert.deepEqual(button(), USABLE);
    ANSWERS.set('/long', { body: JSON.stringify({ hasUpdate: true, version: '9.0.0', changelog: '新'.repeat(3000) }) });
    await checkForUpdate({ endpoint: `${canned.url}/long` });
    assert.equal(byId('updateStatus').className, 'update-status has-update');
    assert.ok(byId('updateStatus').textContent.includes('新'.repeat(2000) + '…'));
    assert.ok(!byId('updateStatus').textContent.includes('新'.repeat(2001)));
  });

  await t.test('a service that never answers: checking, then failed after the bound', async () => {
    const check = checkForUpdate({ endpoint: `${canned.url}/hang`, timeoutMs: 300 });
    assert.deepEqual(button(), { disabled: true, text: '检查中…' });
    assert.deepEqual(status(), { className: 'update-status loading', html: '正在检查更新…' });
    await check;
    assert.deepEqual(status(), { className: 'update-status error', html: '检查失败，请稍后重试' });
    assert.deepEqual(button(), USABLE);
  });
});

test('the request: POST, JSON, members in order, the version from the host or the built-in one', async (t) => {
  const cases = [
    { host: '2.3.4', sent: '2.3.4' },
    { host: '', sent: '1.0.0' },
    { host: new Error('Command plugin:app|version not allowed by ACL'), sent: '1.0.0' },
  ];
  ANSWERS.set('/echo', { body: '{}' });
  for (const c of cases) {
    await t.test(`host answers ${c.host instanceof Error ? 'with an error' : JSON.stringify(c.host)}`, async () => {
      hostWithVersion(c.host);
      received.length = 0;
      await checkForUpdate({ endpoint: `${canned.url}/echo` });
      assert.deepEqual(received, [{
        path: '/echo',
        method: 'POST',
        type: 'application/json',
        body: `{"product":"qingribu","platform":"gtk","currentVersion":"${c.sent}"}`,
      }]);
      assert.equal(status().html, `已是最新版本（v${c.sent}）`);
    });
  }
});

test('the version label, drawn with the settings page', async (t) => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  const cases = [
    { name: 'desktop host', host: '1.0.0', label: '1.0.0 / gtk', shown: true },
    { name: 'host answering an empty version', host: '', label: '1.0.0 / gtk', shown: true },
    { name: 'host whose version request fails', host: new Error('refused'), label: '1.0.0 / gtk', shown: true },
    { name: 'plain web page', host: null, label: '1.0.0 / web', shown: false },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      if (c.host === null) plainWebPage();
      else hostWithVersion(c.host);
      assert.equal(byId('updateVersion').textContent, '—');
      renderSettingsPage();
      await settle();
      assert.equal(byId('updateVersion').textContent, c.label);
      const check = byId('checkUpdateBtn');
      assert.equal(check.style.display !== 'none', c.shown);
      assert.equal(check.dataset.bound, c.shown ? '1' : undefined);
    });
  }
});

test('several drawings, one click: one request to the project\'s update service', async () => {
  globalThis.__UPDATE_SERVICE_URL__ = service.url;
  const requests = [];
  service.on('request', (request) => requests.push(request.method));
  for (let i = 0; i < 3; i += 1) renderVersionLabel();
  byId('checkUpdateBtn').click();
  assert.deepEqual(button(), { disabled: true, text: '检查中…' });
  byId('checkUpdateBtn').click(); // disabled while checking
  for (let i = 0; i < 200 && !byId('updateStatus').className.includes('has-update'); i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.deepEqual(requests, ['POST']);
  const box = byId('updateStatus');
  assert.equal(box.className, 'update-status has-update');
  assert.equal(box.querySelector('strong').textContent, '发现新版本 v1.1.0');
  assert.equal(box.querySelector('a').getAttribute('href'), 'https://qingribu.app/download/1.1.0');
  assert.deepEqual(button(), USABLE);
});
