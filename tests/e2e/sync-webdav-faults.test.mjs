// Network faults between the real desktop window and its WebDAV server (a real Apache on loopback),
// made by the tests' own fault proxy in front of it: answers of 5xx and 507, a wrong password
// (401), a redirect to another host, the connection cut in the middle of an upload and a server
// that stalls. Each leaves the records and every file of the space on the server as they were,
// shows its cause on the card, and the next good sync completes. After the run the password is in
// none of the app's data or config files, its log or its records.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';
import { saveScreenshot } from './helpers/screenshot.mjs';
import {
  desktopDevice, errorText, forgetServer, passwordTraces, openTab, recordText, serverFiles, setUpServerSync, syncNow, tick,
  untilDevices,
} from './helpers/dav-sync.mjs';
import { startWebdav } from '../servers/webdav-apache.mjs';
import { startFaultProxy } from '../servers/fault-proxy.mjs';
import { causeText } from '../../page/sync/sync-problems.js';
import { AFTER_CHANGE_MS } from '../../page/sync/sync-timing.js';

const USER = 'mama';
const PASSWORD = 'fault-密码-9f3Kq';
const SPACE = 'qingribu-faults';
const TASKS = ['hw', 'math', 'write', 'read', 'sport', 'screen'];

describe('network faults between the desktop window and its WebDAV server', () => {
  let apache;
  let proxy;
  let app;
  let device;
  let ticks = 0;
  const nextTick = () => tick(device, TASKS[ticks++ % TASKS.length]);
  const ownFile = () => Object.keys(serverFiles(apache.dataDir, SPACE)).find((name) => name.startsWith('device-'));

  before(async () => {
    apache = await startWebdav({ users: { [USER]: PASSWORD } });
    proxy = await startFaultProxy({ target: apache.url });
    // Debug messages on, so a secret that reached any log would show in the app's output.
    app = await launchApp({ profile: { name: '小明' }, driver: { env: { ...process.env, G_MESSAGES_DEBUG: 'all' } } });
    device = desktopDevice(app.driver);
    await forgetServer(device);
    await setUpServerSync(device, { mode: 'create', url: `${proxy.url}${SPACE}/`, user: USER, password: PASSWORD, name: '小明的电脑' });
    await untilDevices(device, 1, { requests: proxy.requests });
    assert.equal(await errorText(device), '');
  });
  after(async () => {
    if (device) await forgetServer(device).catch(() => {});
    await app?.close();
    await proxy?.stop();
    await apache?.stop();
  });

  // Makes a change, syncs under `fault` (through "立即同步"), and checks that nothing moved and the
  // card names the cause; then heals it and checks that the next sync writes the change.
  async function throughFault({ fault, method, codes }) {
    await proxy.set('none');
    await syncNow(device);
    await proxy.set(fault, { method });
    await nextTick();
    const held = await recordText(device);
    const files = serverFiles(apache.dataDir, SPACE, { sizes: true });
    await syncNow(device);
    const requests = () => JSON.stringify(proxy.requests.slice(-8));
    assert.deepEqual(serverFiles(apache.dataDir, SPACE, { sizes: true }), files, `${fault}: a file on the server changed; requests: ${requests()}`);
    assert.equal(await recordText(device), held, `${fault}: the records changed`);
    const told = await errorText(device);
    assert.ok(codes.some((code) => told.includes(causeText(code))), `${fault}: the card says "${told}"; requests: ${requests()}`);
    assert.ok(proxy.requests.some((entry) => entry.fault === fault), `${fault} was never met`);
    await proxy.set('none');
    await syncNow(device);
    assert.equal(await errorText(device), '', `${fault}: the next good sync`);
    assert.notDeepEqual(serverFiles(apache.dataDir, SPACE, { sizes: true })[ownFile()], files[ownFile()], `${fault}: the change was never written`);
  }

  const cases = [
    { fault: 'status:503', codes: ['server-error'] },
    { fault: 'status:500', method: 'PUT', codes: ['server-error'] },
    { fault: 'status:507', method: 'PUT', codes: ['quota'] },
    // The space's collection gone from the server.
    { fault: 'status:404', method: 'PROPFIND', codes: ['space-missing'] },
    { fault: 'redirect:http://127.0.0.1:9/elsewhere', codes: ['redirect'] },
    { fault: 'redirect:http://127.0.0.1:9/elsewhere', method: 'MOVE', codes: ['redirect'] },
    // A link that goes down mid-upload looks like a lost connection.
    { fault: 'cut-upload', method: 'PUT', codes: ['offline', 'io'] },
  ];
  for (const item of cases) {
    test(`${item.fault}${item.method ? ` on ${item.method}` : ''}: nothing moves, the card says why, the next sync completes`, () => throughFault(item));
  }

  for (const status of [401, 403]) {
    test(`a refused password (${status}) pauses sync until it is given again on the card, and nothing moves meanwhile`, async () => {
      await proxy.set('none');
      await syncNow(device);
      await proxy.set(`status:${status}`);
      await nextTick();
      const held = await recordText(device);
      const files = serverFiles(apache.dataDir, SPACE);
      await syncNow(device);
      assert.ok((await errorText(device)).includes(causeText('unauthorized')), await errorText(device));
      // Paused: a new change, which would sync within seconds, sends nothing.
      const sent = proxy.requests.length;
      await nextTick();
      // Long past when a change is synced (waiting for nothing to happen takes a wait).
      await new Promise((resolve) => setTimeout(resolve, AFTER_CHANGE_MS * 5));
      assert.equal(proxy.requests.length, sent, `requests while paused: ${JSON.stringify(proxy.requests.slice(sent))}`);
      assert.notEqual(await recordText(device), held);
      assert.deepEqual(serverFiles(apache.dataDir, SPACE), files);
      // The card asks for the password again; given, sync goes on by itself.
      await proxy.set('none');
      await openTab(device, 'settings');
      await app.driver.manage().window().setRect({ width: 1024, height: 720 });
      await device.run(() => document.getElementById('syncCredentialsForm').scrollIntoView({ block: 'center' }));
      if (status === 401) await saveScreenshot(app.driver, 'sync-server-password-refused-1024x720.png');
      await device.fill('#syncCredentialsForm #syncPassword', PASSWORD);
      await device.click('#syncSaveCredentials');
      await waitFor(async () => (await errorText(device)) === '' && serverFiles(apache.dataDir, SPACE)[ownFile()] !== files[ownFile()], {
        timeoutMs: 60000,
        what: 'the sync after the password was given again',
      });
      assert.ok(proxy.requests.length > sent);
    });
  }

  test('a server that stalls runs into the time limit; nothing moves, and the next sync completes', async () => {
    await throughFault({ fault: 'stall', codes: ['timeout'] });
  });

  test('the password is in none of the app\'s files, its log or its records', async () => {
    const log = app.log();
    assert.ok(log.length > 0, 'the app wrote no log at all');
    const roots = [process.env.XDG_DATA_HOME, process.env.XDG_CONFIG_HOME, process.env.XDG_CACHE_HOME].filter(Boolean);
    assert.deepEqual(await passwordTraces(device, { roots, log, user: USER, password: PASSWORD }), []);
  });
});
