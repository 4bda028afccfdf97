// The "同步" card with a space on a WebDAV server, against the real document. The server is a
// collection in memory behind the desktop host's commands (a stand-in: the real host and the real
// Apache are driven by the end-to-end and browser tests). Creating makes the collection; "添加设备"
// shows the join link as a QR code that decodes to it and as text, neither holding a secret; a
// join link opens the join form filled in; a refused password pauses sync until changed on the
// card; a key gone from the device is derived again from the passphrase, without joining again.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import jsQR from 'jsqr';
import { installDom } from './helpers/dom-env.js';
import { card, click, fill, submit, until } from './helpers/sync-card-driver.js';
import { memoryDav, hostServerCommands } from './helpers/dav-fixtures.js';
import { wireSync } from '../../page/sync/sync-wiring.js';
import { KEPT_IN_BROWSER } from '../../page/sync/sync-card.js';
import { folderTransport } from '../../page/sync/folder-transport.js';
import { serverTransport } from '../../page/sync/server-transport.js';
import { hostDavRequest } from '../../page/sync/dav-requests.js';
import { hostServerAccount } from '../../page/sync/server-account.js';
import { keyringKeyStore } from '../../page/sync/key-store.js';
import { joinLinkOf, parseJoinLink, takeJoinFragment } from '../../page/sync/join-link.js';
import { loadRecords } from '../../page/records/persist.js';
import { SYNC_KEY } from '../../page/records/keys.js';

const ADDRESS = 'https://nas.example.org/dav/qingribu/';
const PASSPHRASE = '晴天的暑假2026';
const PASSWORD = 'app-密码-1';
const WEB_EDITION = 'https://qingribu.app/web/';

// The desktop host: its keyring and its server commands over a memory collection.
function desktopHost(dav = memoryDav({ exists: false })) {
  const keys = new Map();
  const { host, commands } = hostServerCommands(dav);
  const invoke = async (cmd, args = {}) => {
    const name = cmd.replace('plugin:sync|', '');
    if (commands[name]) return commands[name](args);
    if (name === 'store_key') return void keys.set(args.spaceId, args.key);
    if (name === 'load_key') return { key: keys.get(args.spaceId) ?? null };
    if (name === 'forget_key') return void keys.delete(args.spaceId);
    if (name === 'folder') return { path: null };
    throw `${cmd}: io: not here`;
  };
  return { dav, host, keys, invoke };
}

let wired = null;
function wire(machine, extra = {}) {
  wired?.stop();
  const { invoke } = machine;
  wired = wireSync(document, {
    transports: { folder: folderTransport(invoke, document), server: serverTransport(hostDavRequest(invoke), hostServerAccount(invoke)) },
    keys: keyringKeyStore(invoke),
    webEdition: { url: WEB_EDITION, editable: true },
    ...extra,
  });
  return machine;
}

// The app started again: a new document with the storage of the last one.
function restart(machine, extra) {
  const kept = Object.entries(localStorage);
  wired?.stop();
  installDom();
  for (const [key, value] of kept) localStorage.setItem(key, value);
  loadRecords();
  return wire(machine, extra);
}

const $ = (id) => document.getElementById(id);
const choose = (selector) => {
  const input = card().querySelector(selector);
  input.checked = true;
  input.dispatchEvent(new window.Event('change', { bubbles: true }));
};

// The card's QR code read back as a camera would: its squares drawn as pixels, then decoded.
function decodeQr(svg) {
  const size = Number(svg.getAttribute('viewBox').split(' ')[2]);
  const scale = 4;
  const width = size * scale;
  const pixels = new Uint8ClampedArray(width * width * 4).fill(255);
  for (const [, x, y] of svg.querySelector('path').getAttribute('d').matchAll(/M(\d+) (\d+)h1v1h-1z/g)) {
    for (let dy = 0; dy < scale; dy += 1) {
      for (let dx = 0; dx < scale; dx += 1) {
        const at = ((Number(y) * scale + dy) * width + Number(x) * scale + dx) * 4;
        pixels.fill(0, at, at + 3);
      }
    }
  }
  return jsQR(pixels, width, width)?.data ?? null;
}

after(() => wired?.stop());
beforeEach(() => {
  wired?.stop();
  installDom();
  localStorage.clear();
  loadRecords();
  globalThis.confirm = () => true;
});

async function createOnServer(machine) {
  wire(machine);
  choose('[data-sync-where][value="server"]');
  fill({ syncServer: 'https://nas.example.org/dav/qingribu', syncUser: 'mama', syncPassword: PASSWORD, syncPassphrase: PASSPHRASE, syncPassphraseAgain: PASSPHRASE, syncDeviceName: '家里的电脑' });
  submit();
  await until(() => card().querySelector('.sync-device'), 'the space on the server');
  return machine;
}

test('a space created on a server: its collection made, files moved into place, the address shown, the password with the host only', async () => {
  const machine = await createOnServer(desktopHost());
  const { dav, host } = machine;
  assert.equal(dav.exists, true);
  assert.deepEqual([...dav.files.keys()].filter((name) => name.startsWith('.')), [], 'no temporary is left');
  const { spaceId, deviceId, where } = JSON.parse(localStorage.getItem(SYNC_KEY));
  assert.equal(where, 'server');
  assert.ok(dav.files.has('qingribu-space.json') && dav.files.has(`device-${deviceId}.qsync`));
  assert.ok(dav.log.some((line) => /^MKCOL/.test(line)));
  assert.equal(card().querySelector('.sync-folder').textContent, `服务器：${ADDRESS}（用户：mama）`);
  assert.equal(host.password, PASSWORD);
  const stored = Object.values(localStorage).join('\n');
  assert.ok(!stored.includes(PASSWORD) && !stored.includes(PASSPHRASE), 'neither secret is in the page’s storage');
  // A later start finds the space where it was.
  restart(machine);
  await until(() => card().querySelector('.sync-device'), 'the space again');
  assert.match(card().querySelector('.sync-folder').textContent, /nas\.example\.org/);
  assert.ok(spaceId);
});

test('“添加设备” shows the join link as a QR code that decodes to it and as text; it holds no secret, and follows the web edition’s address', async () => {
  await createOnServer(desktopHost());
  const { spaceId } = JSON.parse(localStorage.getItem(SYNC_KEY));
  assert.equal($('syncAddPanel'), null);
  click('syncAddDevice');
  assert.equal($('syncAddDevice').getAttribute('aria-expanded'), 'true');
  const link = $('syncJoinLink').value;
  assert.equal(link, joinLinkOf(WEB_EDITION, ADDRESS, spaceId));
  const qr = card().querySelector('svg.sync-qr');
  assert.equal(qr.getAttribute('role'), 'img');
  assert.equal(qr.getAttribute('aria-label'), `加入链接：${link}`);
  assert.equal(decodeQr(qr), link);
  for (const secret of [PASSPHRASE, PASSWORD, encodeURIComponent(PASSWORD), 'mama']) assert.ok(!link.includes(secret), `the link holds no ${secret}`);
  assert.deepEqual(parseJoinLink(link), { server: ADDRESS, spaceId });
  // A family's own copy of the web edition: kept in this device's sync settings, the link follows.
  fill({ syncWebEdition: 'https://home.example.net/qingribu/#old' });
  submit('syncWebEditionForm');
  assert.equal($('syncJoinLink').value, joinLinkOf('https://home.example.net/qingribu/', ADDRESS, spaceId));
  assert.equal(decodeQr(card().querySelector('svg.sync-qr')), $('syncJoinLink').value);
  assert.equal(JSON.parse(localStorage.getItem(SYNC_KEY)).webEditionUrl, 'https://home.example.net/qingribu/');
  fill({ syncWebEdition: 'http://home.example.net/qingribu/' });
  submit('syncWebEditionForm');
  assert.match($('syncError').textContent, /https:\/\//);
  assert.equal(JSON.parse(localStorage.getItem(SYNC_KEY)).webEditionUrl, 'https://home.example.net/qingribu/', 'a refused address changes nothing');
});

test('the join link round-trips through the fragment, which leaves the address bar at once', () => {
  const spaceId = '0123456789abcdef'.repeat(2);
  const rows = [
    ['https://cloud.example.org/remote.php/dav/files/%E5%A6%88%E5%A6%88/qingribu/', { server: 'https://cloud.example.org/remote.php/dav/files/%E5%A6%88%E5%A6%88/qingribu/', spaceId }],
    ['http://127.0.0.1:8080/dav/a&b=c/', { server: 'http://127.0.0.1:8080/dav/a&b=c/', spaceId }],
  ];
  for (const [address, parsed] of rows) {
    const link = joinLinkOf('https://qingribu.app/web/#stale', address, spaceId);
    assert.equal(link.split('#').length, 2);
    const url = new URL(link);
    const replaced = [];
    const location = { hash: url.hash, pathname: url.pathname, search: url.search };
    assert.deepEqual(takeJoinFragment(location, { state: null, replaceState: (...args) => replaced.push(args[2]) }), parsed);
    assert.deepEqual(replaced, ['/web/']);
  }
  for (const hash of ['#join?server=http%3A%2F%2Fevil.example%2F&space=' + spaceId, '#join?server=https%3A%2F%2Fa.example%2F&space=nothex', '#join?space=' + spaceId]) {
    const replaced = [];
    assert.deepEqual(takeJoinFragment({ hash, pathname: '/', search: '' }, { replaceState: (...args) => replaced.push(args[2]) }), { invalid: true }, hash);
    assert.deepEqual(replaced, ['/'], 'an unusable link leaves the address bar too');
  }
  assert.equal(takeJoinFragment({ hash: '#today', pathname: '/', search: '' }, { replaceState: () => assert.fail('kept') }), null);
});

test('a join link opens the join form filled in; another space at that address is refused; the right one is joined', async () => {
  const first = await createOnServer(desktopHost());
  const { spaceId } = JSON.parse(localStorage.getItem(SYNC_KEY));
  const link = joinLinkOf('https://qingribu.app/web/', ADDRESS, spaceId);
  const other = joinLinkOf('https://qingribu.app/web/', ADDRESS, 'f'.repeat(32));
  for (const [given, text] of [[other, '没能加入同步空间：这个地址上的同步空间不是加入链接里的那一个'], [link, null]]) {
    wired.stop();
    installDom();
    localStorage.clear();
    loadRecords();
    // The phone: its own keyring and its own view of the same server.
    const phone = desktopHost(first.dav);
    const location = new URL(given);
    wire(phone, { keptInBrowser: true, takeJoinLink: () => takeJoinFragment({ hash: location.hash, pathname: location.pathname, search: '' }, window.history) });
    assert.equal(card().querySelector('[data-sync-mode][value="join"]').checked, true);
    assert.equal($('syncServer').value, ADDRESS);
    assert.equal($('syncPassphraseAgain'), null);
    assert.equal(card().querySelector('.sync-kept').textContent, KEPT_IN_BROWSER);
    fill({ syncUser: 'mama', syncPassword: PASSWORD, syncPassphrase: PASSPHRASE, syncDeviceName: '妈妈的手机' });
    submit();
    if (text) {
      await until(() => $('syncError').textContent, 'the refusal');
      assert.equal($('syncError').textContent, text);
      assert.equal(localStorage.getItem(SYNC_KEY), null);
      assert.equal(phone.host.url, null, 'the server is let go');
    } else {
      await until(() => card().querySelectorAll('.sync-device').length === 2, 'two devices');
      assert.equal(JSON.parse(localStorage.getItem(SYNC_KEY)).spaceId, spaceId);
    }
  }
});

test('the desktop’s join form takes a pasted join link in its address field', () => {
  wire(desktopHost());
  choose('[data-sync-where][value="server"]');
  const spaceId = 'c'.repeat(32);
  const field = $('syncServer');
  field.value = joinLinkOf(WEB_EDITION, ADDRESS, spaceId);
  field.dispatchEvent(new window.Event('input', { bubbles: true }));
  assert.equal($('syncServer').value, ADDRESS);
  assert.equal(card().querySelector('[data-sync-mode][value="join"]').checked, true);
});

test('a refused password pauses sync and says so; changing it on the card resumes', async () => {
  const machine = await createOnServer(desktopHost());
  machine.dav.users.mama = 'a-new-password';
  click('syncNow');
  await until(() => $('syncCredentialsForm'), 'the credentials form');
  assert.match($('syncError').textContent, /用户名或密码不对，同步已暂停/);
  assert.equal($('syncError').getAttribute('role'), 'alert');
  assert.equal($('syncUser').value, 'mama');
  const asked = machine.dav.log.length;
  document.dispatchEvent(new window.Event('visibilitychange'));
  window.dispatchEvent(new window.Event('online'));
  await new Promise((resolve) => setTimeout(resolve, 400));
  assert.equal(machine.dav.log.length, asked, 'no request while paused');
  fill({ syncPassword: 'a-new-password' });
  submit('syncCredentialsForm');
  await until(() => !$('syncCredentialsForm') && $('syncError').textContent === '', 'sync going on');
  assert.equal(machine.host.password, 'a-new-password');
  assert.ok(machine.dav.log.length > asked);
});

test('a key gone from this device is derived again from the passphrase; without joining again', async () => {
  const machine = await createOnServer(desktopHost());
  machine.keys.clear();
  restart(machine);
  await until(() => $('syncRekeyForm'), 'the passphrase form');
  assert.equal($('syncNow'), null, 'nothing to sync without the key');
  fill({ syncPassphrase: '不对的口令123' });
  submit('syncRekeyForm');
  await until(() => $('syncError').textContent.includes('口令不对'), 'the wrong passphrase');
  fill({ syncPassphrase: PASSPHRASE });
  submit('syncRekeyForm');
  await until(() => !$('syncRekeyForm') && card().querySelector('.sync-device'), 'sync again');
  assert.equal(machine.keys.size, 1);
  assert.equal($('syncError').textContent, '');
});

test('where the page asks the server itself, a request with no answer may also be the server not allowing this address', async () => {
  const machine = await createOnServer(desktopHost());
  restart(machine, { keptInBrowser: true });
  await until(() => card().querySelector('.sync-device'), 'the space');
  machine.dav.fault = () => {
    throw 'plugin:sync|dav: offline: refused';
  };
  click('syncNow');
  await until(() => $('syncError').textContent, 'the failure');
  assert.match($('syncError').textContent, /^同步没有完成：连不上服务器.*不允许这个网页版的地址访问/);
});

test('a device that no longer knows its server asks for it again, and goes on in the same space', async () => {
  const machine = await createOnServer(desktopHost());
  await machine.invoke('plugin:sync|set_server', { url: null });
  restart(machine);
  await until(() => $('syncCredentialsForm') && $('syncServer'), 'the server form');
  assert.match($('syncError').textContent, /还没有填写同步服务器/);
  const { spaceId } = JSON.parse(localStorage.getItem(SYNC_KEY));
  fill({ syncServer: joinLinkOf(WEB_EDITION, ADDRESS, 'e'.repeat(32)), syncUser: 'mama', syncPassword: PASSWORD });
  submit('syncCredentialsForm');
  await until(() => $('syncError').textContent.includes('不是加入链接里的那一个'), 'another space’s link refused');
  fill({ syncServer: joinLinkOf(WEB_EDITION, ADDRESS, spaceId), syncUser: 'mama', syncPassword: PASSWORD });
  submit('syncCredentialsForm');
  await until(() => !$('syncCredentialsForm') && $('syncError').textContent === '', 'sync going on');
  assert.equal(machine.host.url, ADDRESS);
  assert.equal(JSON.parse(localStorage.getItem(SYNC_KEY)).spaceId, spaceId);
});
