// The "同步" card against the real document. The desktop host's end of the bridge is a stand-in
// speaking the host's sync commands over a folder in memory (the real host is C++; the end-to-end
// tests drive it): the card creates a space, lists the devices, syncs on a click, names a file it
// did not merge, tells failures in words, and leaves the space with the records kept.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { card, click, fill, submit, until } from './helpers/sync-card-driver.js';
import { wireSync } from '../../page/sync/sync-wiring.js';
import { syncCardHtml, WEB_NOTE } from '../../page/sync/sync-card.js';
import { folderTransport } from '../../page/sync/folder-transport.js';
import { keyringKeyStore } from '../../page/sync/key-store.js';
import { fromBase64, toBase64 } from '../../page/sync/bytes.js';
import { loadRecords } from '../../page/records/persist.js';
import { AppState } from '../../page/records/app-state.js';
import { SYNC_KEY } from '../../page/records/keys.js';
import { deviceFileName } from '../../page/sync/space-names.js';
import { applyTextTable } from '../../page/shell/text-apply.js';

// The host's sync commands over a map of files; `fail` makes a command reject with a code.
function fakeHost() {
  const files = new Map();
  const keys = new Map();
  const host = { files, keys, folder: null, fail: new Map(), calls: [] };
  let clock = 0;
  host.invoke = async (cmd, args = {}) => {
    const name = cmd.replace('plugin:sync|', '');
    host.calls.push(name);
    if (host.fail.has(name)) throw `${cmd}: ${host.fail.get(name)}: refused`;
    switch (name) {
      case 'folder':
        return { path: host.folder };
      case 'set_folder':
        host.folder = args.path;
        return { path: args.path };
      case 'choose_folder':
        return { path: '/home/小明/同步' };
      case 'list':
        if (!host.folder) throw `${cmd}: folder-missing: no folder`;
        return { entries: [...files].map(([entry, { bytes, mtimeMs }]) => ({ name: entry, size: bytes.length, mtimeMs })) };
      case 'read':
        if (!files.has(args.name)) throw `${cmd}: not-found: ${args.name}`;
        return { content: toBase64(files.get(args.name).bytes) };
      case 'write':
        files.set(args.name, { bytes: fromBase64(args.content), mtimeMs: (clock += 1000) });
        return { size: files.get(args.name).bytes.length };
      case 'store_key':
        keys.set(args.spaceId, args.key);
        return null;
      case 'load_key':
        return { key: keys.get(args.spaceId) ?? null };
      case 'forget_key':
        keys.delete(args.spaceId);
        return null;
      default:
        throw `Command ${cmd} not allowed by ACL`;
    }
  };
  return host;
}


let wired = null;
beforeEach(() => {
  wired?.stop();
  installDom();
  localStorage.clear();
  loadRecords();
  globalThis.confirm = () => true;
});

function desktop(host = fakeHost()) {
  const invoke = (cmd, args) => host.invoke(cmd, args);
  wired = wireSync(document, { transports: { folder: folderTransport(invoke, document) }, keys: keyringKeyStore(invoke) });
  return host;
}

test('an edition that cannot sync says where sync is, and shows no form', () => {
  wired = wireSync(document, { transports: {}, keys: null });
  assert.equal(card().querySelector('.sync-note').textContent, WEB_NOTE);
  assert.equal(card().querySelector('form'), null);
});

test('creating a space from the card: the device is listed, its file written, the passphrase kept nowhere', async () => {
  const host = desktop();
  assert.ok(document.getElementById('syncPassphraseAgain'), 'create asks the passphrase twice');
  fill({ syncFolder: '/home/小明/同步', syncPassphrase: '晴天的暑假2026', syncPassphraseAgain: '晴天的暑假2026', syncDeviceName: '小明的电脑' });
  submit();
  await until(() => card().querySelector('.sync-device'), 'the device list');
  assert.match(card().querySelector('.sync-device').textContent, /小明的电脑\s*本机/);
  assert.match(document.getElementById('syncLast').textContent, /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
  const { spaceId, deviceId } = JSON.parse(localStorage.getItem(SYNC_KEY));
  assert.ok(host.files.has('qingribu-space.json'));
  assert.ok(host.files.has(deviceFileName(deviceId)));
  assert.equal(fromBase64(host.keys.get(spaceId)).length, 32);
  const everything = [...Object.values(localStorage), ...[...host.files.values()].map(({ bytes }) => new TextDecoder().decode(bytes))].join('\n');
  assert.ok(!everything.includes('晴天的暑假2026'), 'the passphrase is stored nowhere');
  assert.ok(!everything.includes('暑假作业') || !new TextDecoder().decode(host.files.get(deviceFileName(deviceId)).bytes).includes('暑假作业'));
});

test('each failure is told in words and leaves no space behind', async () => {
  const rows = [
    { values: { syncPassphrase: 'short', syncPassphraseAgain: 'short' }, text: '口令至少要 8 个字符' },
    { values: { syncPassphrase: '晴天的暑假2026', syncPassphraseAgain: '晴天的暑假2027' }, text: '两次输入的口令不一样' },
    { values: {}, fail: ['write', 'not-writable'], text: '同步文件夹不能写入' },
    { values: {}, fail: ['write', 'disk-full'], text: '磁盘已满' },
    { values: {}, fail: ['list', 'folder-missing'], text: '同步文件夹不存在' },
    { values: {}, fail: ['store_key', 'keyring'], text: '系统钥匙串不可用' },
  ];
  for (const { values, fail, text } of rows) {
    wired?.stop();
    installDom();
    localStorage.clear();
    loadRecords();
    const host = fakeHost();
    if (fail) host.fail.set(...fail);
    desktop(host);
    fill({ syncFolder: '/媒体/U盘', syncPassphrase: '晴天的暑假2026', syncPassphraseAgain: '晴天的暑假2026', syncDeviceName: '电脑', ...values });
    submit();
    await until(() => document.getElementById('syncError')?.textContent, text);
    assert.match(document.getElementById('syncError').textContent, new RegExp(`^没能创建同步空间：${text}`));
    assert.equal(localStorage.getItem(SYNC_KEY), null, text);
    assert.equal(host.folder, null, `${text}: the folder is let go`);
  }
});

test('joining asks the passphrase once and tells a wrong one', async () => {
  const host = desktop();
  fill({ syncFolder: '/同步', syncPassphrase: '晴天的暑假2026', syncPassphraseAgain: '晴天的暑假2026', syncDeviceName: '小明的电脑' });
  submit();
  await until(() => card().querySelector('.sync-device'), 'the space');
  wired.stop();
  installDom();
  localStorage.clear();
  loadRecords();
  desktop(host);
  const join = card().querySelector('[data-sync-mode][value="join"]');
  join.checked = true;
  join.dispatchEvent(new window.Event('change', { bubbles: true }));
  assert.equal(document.getElementById('syncPassphraseAgain'), null);
  fill({ syncFolder: '/同步', syncPassphrase: '不对的口令123', syncDeviceName: '小明的平板' });
  submit();
  await until(() => document.getElementById('syncError')?.textContent, 'the wrong passphrase');
  assert.equal(document.getElementById('syncError').textContent, '没能加入同步空间：口令不对');
  fill({ syncPassphrase: '晴天的暑假2026' });
  submit();
  await until(() => card().querySelectorAll('.sync-device').length === 2, 'two devices');
  const names = [...card().querySelectorAll('.sync-device-name')].map((node) => node.textContent);
  assert.deepEqual(names, ['小明的平板', '小明的电脑']);
});

test('a file not merged is named with its cause; leaving keeps the records and forgets the key', async () => {
  const host = desktop();
  fill({ syncFolder: '/同步', syncPassphrase: '晴天的暑假2026', syncPassphraseAgain: '晴天的暑假2026', syncDeviceName: '小明的电脑' });
  submit();
  await until(() => card().querySelector('.sync-device'), 'the space');
  const other = deviceFileName('ab'.repeat(16));
  host.files.set(other, { bytes: new TextEncoder().encode('garbage'), mtimeMs: 5 });
  click('syncNow');
  await until(() => card().querySelector('.sync-problems'), 'the problem');
  assert.equal(card().querySelector('.sync-problems li').textContent, `${other}：文件已损坏或被改动过（无法通过验证），不会合并`);
  const tasks = JSON.stringify(AppState.tasks);
  click('syncLeave');
  await until(() => card().querySelector('#syncForm'), 'the form again');
  assert.equal(localStorage.getItem(SYNC_KEY), null);
  assert.equal(host.keys.size, 0);
  assert.equal(host.folder, null);
  assert.equal(JSON.stringify(AppState.tasks), tasks);
});

test('the footer says the records are synced only while a space is set up here', async () => {
  const footer = () => document.querySelector('footer').textContent;
  applyTextTable();
  const host = desktop();
  assert.match(footer(), /你的记录只保存在这台设备上/);
  fill({ syncFolder: '/同步', syncPassphrase: '晴天的暑假2026', syncPassphraseAgain: '晴天的暑假2026', syncDeviceName: '小明的电脑' });
  submit();
  await until(() => card().querySelector('.sync-device'), 'the space');
  assert.match(footer(), /你的记录保存在这台设备上，并加密同步到你选择的文件夹/);
  // A later start: the space comes from storage, and the text table is put in after the card.
  wired.stop();
  desktop(host);
  applyTextTable();
  await until(() => card().querySelector('.sync-device'), 'the space again');
  assert.match(footer(), /并加密同步到你选择的文件夹/);
  click('syncLeave');
  await until(() => card().querySelector('#syncForm'), 'the form again');
  assert.match(footer(), /你的记录只保存在这台设备上/);
  assert.doesNotMatch(footer(), /同步/);
});

test('device names from the folder are shown as text, never as mark-up', () => {
  const html = syncCardHtml({
    places: ['folder'],
    joined: true,
    status: { lastSyncMs: null, devices: [{ id: 'a', name: '<img src=x onerror=alert(1)>', own: false, seenMs: null }], problems: [{ file: '<b>', code: 'damaged' }] },
  });
  const node = document.createElement('div');
  node.innerHTML = html;
  assert.equal(node.querySelector('img'), null);
  assert.equal(node.querySelector('b'), null);
  assert.equal(node.querySelector('.sync-device-name').textContent, '<img src=x onerror=alert(1)>');
  assert.equal(node.querySelector('#syncLast').textContent, '还没有同步过');
});
