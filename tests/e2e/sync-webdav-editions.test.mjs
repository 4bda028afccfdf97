// One space on a family's WebDAV server (a real Apache on loopback, basic authentication, CORS for
// the web edition's origin) joined by two real desktop windows (each with its own data, config,
// bus and keyring) and the web edition in Chromium. Each device reaches the server through a fault
// proxy of the tests' own, which takes it offline; edits made meanwhile on all three — ticks of one
// day, a log entry each, a task renamed on one and tasks added on two, a milestone deleted on one
// and edited on another, a profile field each — are all there, the same on every device, once the
// link is back and each has synced twice. Then, with no change anywhere, a sync only lists.
import assert from 'node:assert/strict';
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchApp } from './helpers/app.mjs';
import { launchSecondInstance } from './helpers/second-instance.mjs';
import { waitFor } from './helpers/session.mjs';
import {
  canonical, cardText, desktopDevice, deviceCount, errorText, forgetServer, logEntry, openTab, passwordTraces, records, serverFiles, setUpServerSync,
  syncNow, tick, untilDevices, webDevice,
} from './helpers/dav-sync.mjs';
import { startWebdav } from '../servers/webdav-apache.mjs';
import { startFaultProxy } from '../servers/fault-proxy.mjs';
import { buildEdition, startWebSession } from '../web/helpers/web-session.mjs';
import { causeText } from '../../page/sync/sync-problems.js';

const USER = 'mama';
const PASSWORD = 'dav-编辑-Passw0rd';
const SPACE = 'qingribu-editions';

describe('two desktop windows and the web edition sharing one space on a WebDAV server', () => {
  let apache;
  let web;
  let first;
  let second;
  const proxies = {};
  const devices = {};
  const address = (name) => `${proxies[name].url}${SPACE}/`;

  before(async () => {
    web = await startWebSession();
    const edition = await buildEdition('dav-editions');
    const site = await web.serve(edition.out);
    apache = await startWebdav({ cors: new URL(site.url).origin, users: { [USER]: PASSWORD } });
    for (const name of ['a', 'b', 'w']) proxies[name] = await startFaultProxy({ target: apache.url });
    first = await launchApp({ profile: { name: '小明' } });
    second = await launchSecondInstance({ profile: { name: '平板' } });
    devices.a = desktopDevice(first.driver);
    devices.b = desktopDevice(second.driver);
    devices.w = webDevice(await web.open(site, { storage: { qingribu_profile_v1: JSON.stringify({ name: '手机' }) } }));
    await forgetServer(devices.a);
  });
  after(async () => {
    if (devices.a) await forgetServer(devices.a).catch(() => {});
    await second?.close();
    await first?.close();
    await web?.close();
    for (const proxy of Object.values(proxies)) await proxy.stop();
    await apache?.stop();
  });

  test('a space created on one desktop is joined by the other and by the web edition', async () => {
    const { a, b, w } = devices;
    await setUpServerSync(a, { mode: 'create', url: address('a'), user: USER, password: PASSWORD, name: '小明的电脑' });
    await untilDevices(a, 1, { requests: proxies.a.requests });
    assert.equal(await errorText(a), '');
    const files = Object.keys(serverFiles(apache.dataDir, SPACE));
    assert.equal(files.length, 2, files.join(', '));
    assert.match(files[0], /^device-[0-9a-f]{32}\.qsync$/);
    assert.equal(files[1], 'qingribu-space.json');
    await setUpServerSync(b, { mode: 'join', url: address('b'), user: USER, password: PASSWORD, name: '小明的平板' });
    await untilDevices(b, 2, { requests: proxies.b.requests });
    await setUpServerSync(w, { mode: 'join', url: address('w'), user: USER, password: PASSWORD, name: '妈妈的手机' });
    await untilDevices(w, 3, { requests: proxies.w.requests });
    for (const device of [a, b]) await syncNow(device);
    for (const device of [a, b, w]) assert.equal(await deviceCount(device), 3);
    assert.match(await cardText(w), /妈妈的手机\s*本机/);
    // Joining adopted the space's plan and profile.
    const [ra, rb, rw] = [await records(a), await records(b), await records(w)];
    assert.deepEqual([rb.tasks, rw.tasks], [ra.tasks, ra.tasks]);
    assert.deepEqual([rb.profile.name, rw.profile.name], ['小明', '小明']);
    assert.deepEqual(w.page.errors, []);
  });

  test('offline edits on all three, then syncs: every device holds the same, nothing lost', async (t) => {
    const { a, b, w } = devices;
    for (const proxy of Object.values(proxies)) await proxy.set('offline');
    await tick(a, 'hw');
    await tick(b, 'math');
    await tick(w, 'write');
    await logEntry(a, 11);
    await logEntry(b, 22);
    await logEntry(w, 33);

    await openTab(a, 'settings');
    await a.fill('#setTasks [data-tfield="name"][data-idx="0"]', '暑假作业（语文）');
    await a.click('#setMilestones [data-del="milestone"][data-idx="1"]');
    await a.click('#saveSettings');
    await a.fill('[data-pf="stage"]', '三年级');
    await a.click('#saveProfile');

    await openTab(b, 'settings');
    await addTask(b, '整理书包');
    await b.fill('#setMilestones [data-mfield="name"][data-idx="1"]', '暑假作业全部完成并检查');
    await b.click('#saveSettings');
    await b.fill('[data-pf="name"]', '小明明');
    await b.click('#saveProfile');

    await openTab(w, 'settings');
    await addTask(w, '练琴');
    await w.click('#saveSettings');

    // Offline, each sync says so and changes nothing on the server.
    const before = serverFiles(apache.dataDir, SPACE);
    for (const [name, device] of Object.entries(devices)) {
      await syncNow(device);
      const told = await errorText(device);
      assert.ok(told.includes(causeText('offline')), `${name}: ${told}; its last requests: ${JSON.stringify(proxies[name].requests.slice(-6))}`);
    }
    assert.deepEqual(serverFiles(apache.dataDir, SPACE), before);

    for (const proxy of Object.values(proxies)) await proxy.set('none');
    // Two rounds bring every change to every device; a click that meets a retry already under
    // way shares that run, so a third is allowed before they must agree.
    let all;
    for (let round = 0; round < 3; round += 1) {
      for (const device of [a, b, w]) await syncNow(device);
      all = [await records(a), await records(b), await records(w)];
      if (round > 0 && new Set(all.map(canonical)).size === 1) {
        t.diagnostic(`all three agree after ${round + 1} rounds of syncs`);
        break;
      }
    }
    for (const device of [a, b, w]) assert.equal(await errorText(device), '', device.kind);
    const [ra, rb, rw] = all;
    assert.equal(canonical(rb), canonical(ra));
    assert.equal(canonical(rw), canonical(ra));
    const today = Object.keys(ra.taskCheck).sort().at(-1);
    assert.deepEqual([ra.taskCheck[today].hw, ra.taskCheck[today].math, ra.taskCheck[today].write], [true, true, true]);
    assert.deepEqual(ra.reading.map((entry) => entry.amount).sort(), [11, 22, 33]);
    assert.equal(ra.tasks[0].name, '暑假作业（语文）');
    assert.deepEqual(ra.tasks.slice(-2).map((task) => task.name).sort(), ['整理书包', '练琴'].sort());
    assert.equal(ra.tasks.length, 8);
    // Deleted on one, edited on another: it stays deleted.
    assert.deepEqual(ra.shortTermMilestones.map((row) => row.date), ['2026-08-15', '2026-08-31']);
    assert.equal(ra.profile.name, '小明明');
    assert.equal(ra.profile.stage, '三年级');
    assert.equal(Object.keys(serverFiles(apache.dataDir, SPACE)).length, 4);
    assert.deepEqual(w.page.errors, []);
  });

  test('the password is in neither desktop\'s files, logs or records', async () => {
    const places = {
      a: { app: first, roots: [process.env.XDG_DATA_HOME, process.env.XDG_CONFIG_HOME, process.env.XDG_CACHE_HOME] },
      b: { app: second, roots: [second.folders.data, second.folders.config, second.folders.cache] },
    };
    for (const [name, { app, roots }] of Object.entries(places)) {
      assert.deepEqual(await passwordTraces(devices[name], { roots, log: app.log(), user: USER, password: PASSWORD }), [], name);
    }
  });

  test('with no change anywhere, a sync on each device only lists the space: nothing downloaded or written again', async () => {
    const folder = path.join(apache.dataDir, SPACE);
    // A round of syncs, each device's requests apart (a browser's CORS preflight is no transfer).
    // Apache weakens the ETag of a file written in the last second ("W/") and gives it strong
    // later: each round starts after that, or a mark kept from a weak tag would go unchecked.
    const round = async () => {
      await waitFor(() => readdirSync(folder).every((name) => Date.now() - statSync(path.join(folder, name)).mtimeMs > 1500), {
        what: 'every file on the server to be more than a second old',
      });
      const from = Object.fromEntries(Object.entries(proxies).map(([name, proxy]) => [name, proxy.requests.length]));
      for (const device of Object.values(devices)) await syncNow(device);
      return Object.entries(proxies).map(([name, proxy]) => [name, proxy.requests.slice(from[name]).filter((entry) => entry.method !== 'OPTIONS')]);
    };
    // The last merges may still be written out once; after that nobody writes.
    let writes = [];
    for (let at = 0; at < 4; at += 1) {
      writes = (await round()).filter(([, sent]) => sent.some((entry) => entry.method === 'PUT'));
      if (writes.length === 0) break;
    }
    assert.deepEqual(writes.map(([name]) => name), [], 'devices keep writing their files with nothing changed');
    for (const [name, sent] of await round()) {
      assert.ok(sent.length > 0, `${name} sent nothing`);
      assert.deepEqual([...new Set(sent.map((entry) => entry.method))], ['PROPFIND'], `${name}: ${JSON.stringify(sent)}`);
    }
  });
});

async function addTask(device, name) {
  await device.click('#addTaskRow');
  const added = await device.run(() => document.querySelectorAll('#setTasks [data-tfield="name"]').length - 1);
  await device.fill(`#setTasks [data-tfield="name"][data-idx="${added}"]`, name);
}
