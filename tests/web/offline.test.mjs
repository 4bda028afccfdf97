// The web edition as a browser installs and runs it, served under a sub-path by a server of the
// test's own: installable, working with the server gone and the network off, and replaced whole
// by the next build.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { buildEdition, pollPage, startWebSession, SUB_PATH, untilWorkerControls } from './helpers/web-session.mjs';

const RECORDS = {
  qingribu_profile_v1: JSON.stringify({ name: '小明' }),
  qingribu_tasks_v1: JSON.stringify([
    { id: 't1', name: '阅读', target: '≥5页', emoji: '📖' },
    { id: 't2', name: '跳绳', target: '100个', emoji: '🏃' },
  ]),
  qingribu_schedule_v1: JSON.stringify([{ time: '08:00-09:00', content: '离线晨读', emoji: '📖', type: '学习' }]),
};
const TABS = ['today', 'check', 'timer', 'read', 'settings'];

let session;
let first;
before(async () => {
  session = await startWebSession();
  first = await buildEdition('offline-a', { version: '1.0.0' });
});
after(() => session?.close());

const untilOnlyCache = (page, version) => pollPage(page, () => caches.keys(),
  (names) => names.length === 1 && names[0].startsWith(`qingribu-precache-${version}+`));

const cacheOf = (version) => new RegExp(`^qingribu-precache-${version.replace(/\./g, '\\.')}\\+[0-9a-f]{8}-http://127\\.0\\.0\\.1:\\d+${SUB_PATH}$`);

test('the browser finds the app installable under the sub-path, manifest and worker included', async () => {
  const server = await session.serve(first.out);
  const page = await session.open(server);
  await untilWorkerControls(page);
  const cdp = await page.context().newCDPSession(page);
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.equal(manifest.url, `${server.url}manifest.json`);
  assert.deepEqual(manifest.errors, []);
  const registration = await page.evaluate(async () => {
    const { scope, active } = await navigator.serviceWorker.ready;
    return { scope, script: active.scriptURL };
  });
  assert.deepEqual(registration, { scope: server.url, script: `${server.url}sw.js` });
  assert.deepEqual(page.errors, []);
});

test('after the first visit the app starts, shows its records, opens every view and stores a tick offline', async () => {
  const server = await session.serve(first.out);
  const page = await session.open(server, { storage: RECORDS });
  const caches = await untilWorkerControls(page);
  assert.equal(caches.length, 1);
  assert.match(caches[0], cacheOf('1.0.0'));
  const precached = await page.evaluate(async (name) => (await (await caches.open(name)).keys()).length, caches[0]);
  assert.equal(precached, first.files.length);

  await server.close();
  await page.context().setOffline(true);
  await page.reload();
  await page.waitForSelector('#todaySchedule .slot');
  assert.match(await page.textContent('#todaySchedule'), /离线晨读/);
  // Images come from the cache too.
  assert.ok(await page.$eval('.header-logo', (img) => img.complete && img.naturalWidth > 0));

  for (const tab of TABS) {
    await page.click(`.nav-btn[data-tab="${tab}"]`);
    assert.equal(await page.$eval(`#tab-${tab}`, (el) => el.classList.contains('active') && el.offsetHeight > 0), true, tab);
  }
  await page.click('.nav-btn[data-tab="check"]');
  await page.click('#taskList input[data-task="t2"]');
  const ticks = await page.evaluate(() => JSON.parse(localStorage.getItem('qingribu_taskcheck_v1')));
  assert.deepEqual(Object.values(ticks), [{ t2: true }]);

  await page.reload();
  await page.click('.nav-btn[data-tab="check"]');
  assert.equal(await page.isChecked('#taskList input[data-task="t2"]'), true);
  assert.deepEqual(page.errors, []);
});

test('a build of another version replaces the app at the next start and leaves only its own cache', async () => {
  const second = await buildEdition('offline-b', { version: '1.0.1' });
  assert.notEqual(second.buildVersion, first.buildVersion);
  const server = await session.serve(first.out);
  const page = await session.open(server, { storage: RECORDS });
  const before = await untilWorkerControls(page);
  assert.match(before[0], cacheOf('1.0.0'));

  server.setRoot(second.out); // deployed while the app is closed
  await page.reload(); // this start finds the new worker; it takes over and clears the old cache
  await untilOnlyCache(page, '1.0.1');
  await page.reload();
  await page.click('.nav-btn[data-tab="settings"]');
  assert.equal(await page.textContent('#updateVersion'), '1.0.1 / web');
  const after = await page.evaluate(() => caches.keys());
  assert.equal(after.length, 1);
  assert.match(after[0], cacheOf('1.0.1'));
  assert.ok(after[0].includes(second.buildVersion));
  // The records stay across the update.
  assert.match(await page.textContent('#todaySchedule'), /离线晨读/);
  assert.deepEqual(page.errors, []);
});

// A deeper address inside the worker's scope was answered with the document, whose relative
// addresses then pointed into folders that do not exist: five files not found, "加载中…" for good.
test('a deeper address inside the scope shows the app: at the first visit, online and offline', async () => {
  const server = await session.serve(first.out);
  const deep = `${server.url}deep/link?from=bookmark`;
  const page = await session.open(server, { storage: RECORDS });
  const missing = [];
  page.on('response', (response) => {
    if (response.status() === 404) missing.push(response.url());
  });
  await untilWorkerControls(page);

  const shows = async (how) => {
    await page.goto(deep);
    await page.waitForSelector('#todaySchedule .slot');
    assert.match(await page.textContent('#todaySchedule'), /离线晨读/, how);
    assert.equal(page.url(), server.url, how);
    // The policy stays in force in the document.
    assert.equal(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content.includes("script-src 'self'")), true, how);
  };
  await shows('online, the worker answering');
  await server.close();
  await page.context().setOffline(true);
  await shows('offline');
  assert.deepEqual(missing, []);
  assert.deepEqual(page.errors, []);

  // Before any worker is installed the server sends the address to the app, with its headers.
  const fresh = await session.serve(first.out);
  const other = await session.open(fresh, { storage: RECORDS });
  const response = await other.goto(`${fresh.url}deep/link`);
  await other.waitForSelector('#todaySchedule .slot');
  assert.equal(other.url(), fresh.url);
  assert.match(response.headers()['content-security-policy'], /default-src 'self'/);
  assert.deepEqual(other.errors, []);
});
