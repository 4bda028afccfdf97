// The web edition keeps a space's key in IndexedDB as a key the page cannot read back: after a
// reload it still seals and opens device files, exporting it is refused, and forgetting it leaves
// nothing. Real Chromium, real WebCrypto and IndexedDB. The "同步" card there offers a WebDAV
// server only, and says where the server's account is kept.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { build } from 'esbuild';
import { startBrowserSession, openTab, screenshotPath } from './helpers/browser-session.mjs';

let session;
let probe;
before(async () => {
  session = await startBrowserSession();
  const bundled = await build({
    stdin: {
      contents: `
        import { indexedDbKeyStore } from './page/sync/key-store.js';
        import { sealDeviceFile, openDeviceFile } from './page/sync/space-crypto.js';
        globalThis.syncProbe = { keys: indexedDbKeyStore(), sealDeviceFile, openDeviceFile };`,
      resolveDir: new URL('../../', import.meta.url).pathname,
    },
    bundle: true,
    format: 'iife',
    write: false,
  });
  probe = bundled.outputFiles[0].text;
});
after(() => session?.close());

const SPACE = '0123456789abcdef'.repeat(2);
const DEVICE = 'fedcba9876543210'.repeat(2);

test('a key kept in IndexedDB survives a reload, cannot be exported, and is gone once forgotten', async () => {
  const page = await session.openPage();
  await page.addScriptTag({ content: probe });
  const sealed = await page.evaluate(
    async ({ space, device }) => {
      const { keys, sealDeviceFile } = globalThis.syncProbe;
      const derived = await keys.derive('晴天的暑假2026', { iterations: 600000, salt: new Uint8Array(16).fill(7) });
      await keys.store(space, derived);
      const file = await sealDeviceFile(keys.keyOf(derived), space, device, [new TextEncoder().encode('记录')]);
      return Array.from(file);
    },
    { space: SPACE, device: DEVICE },
  );
  await page.reload();
  await page.addScriptTag({ content: probe });
  const after = await page.evaluate(
    async ({ space, device, file }) => {
      const { keys, openDeviceFile } = globalThis.syncProbe;
      const key = await keys.load(space);
      const plain = new TextDecoder().decode((await openDeviceFile(key, space, device, new Uint8Array(file))).fresh[0]);
      const exported = await crypto.subtle.exportKey('raw', key).then(() => 'exported', (error) => error.name);
      await keys.forget(space);
      return { extractable: key.extractable, plain, exported, forgotten: await keys.load(space) };
    },
    { space: SPACE, device: DEVICE, file: sealed },
  );
  assert.deepEqual(after, { extractable: false, plain: '记录', exported: 'InvalidAccessError', forgotten: null });
});

test('in a plain browser the card offers a server, no folder, and says the account stays in this browser', async () => {
  const page = await session.openPage({ width: 360, height: 480, storage: { qingribu_profile_v1: JSON.stringify({ name: '小明' }) } });
  await openTab(page, 'settings');
  const card = page.locator('#syncCard');
  await card.scrollIntoViewIfNeeded();
  assert.match(await card.innerText(), /服务器地址、用户名和密码保存在这个浏览器里（IndexedDB）/);
  assert.equal(await card.locator('#syncServer').count(), 1);
  assert.equal(await card.locator('#syncFolder, [data-sync-where]').count(), 0);
  await page.screenshot({ path: screenshotPath('sync-card-web-360x480') });
});
