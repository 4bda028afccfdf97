// The web edition syncing through a real WebDAV server: Debian's Apache on loopback with basic
// authentication and CORS headers for the edition's origin. One browser creates a space on it,
// a second (phone-sized, on a profile of its own) opens the join link, joins with the keyboard
// alone, and a tick made in the first reaches the second. The card's QR code, drawn in the page,
// decodes to the join link, which holds no secret.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { createRequire } from 'node:module';
import jsQR from 'jsqr';
import { axeViolations } from '../browser/helpers/axe.mjs';
import { startWebdav } from '../servers/webdav-apache.mjs';
import { buildEdition, pollPage, screenshotPath, startWebSession } from './helpers/web-session.mjs';

const PASSWORD = 'app-pw-夏天-1';
const PASSPHRASE = '晴天的暑假2026';
const RECORDS = {
  qingribu_profile_v1: JSON.stringify({ name: '小明' }),
  qingribu_tasks_v1: JSON.stringify([
    { id: 'math', name: '数学', target: '1页', emoji: '➗' },
    { id: 'read', name: '阅读', target: '20分钟', emoji: '📖' },
  ]),
};

let session;
let server;
let dav;
// The joined phone, for the tests after the first.
let joined = null;
before(async () => {
  session = await startWebSession();
  server = await session.serve((await buildEdition('sync-server')).out);
  dav = await startWebdav({ cors: new URL(server.url).origin, users: { mama: PASSWORD } });
});
after(async () => {
  await session?.close();
  await dav?.stop();
});

async function showCard(page) {
  await page.click('.nav-btn[data-tab="settings"]');
  await page.locator('#syncCard').evaluate((card) => {
    const below = document.getElementById('app-header').getBoundingClientRect().bottom;
    window.scrollBy(0, card.getBoundingClientRect().top - Math.max(below, 0) - 8);
  });
}

// The QR code as the page draws it, rasterised in the page and read back as a camera would.
async function readQr(page) {
  const { width, data } = await page.evaluate(async () => {
    const svg = document.querySelector('#syncCard svg.sync-qr');
    const image = new Image();
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(new XMLSerializer().serializeToString(svg))}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 360;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0, 360, 360);
    return { width: 360, data: Array.from(context.getImageData(0, 0, 360, 360).data) };
  });
  return jsQR(new Uint8ClampedArray(data), width, width)?.data ?? null;
}

// axe-core's WCAG A/AA rules on the page as it is; its source given by evaluation, which the
// edition's content-security policy leaves to the test.
async function accessibilityFaults(page, view) {
  await page.evaluate(readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8'));
  return axeViolations(page, view);
}

const ticks = (page) => page.evaluate(() => Object.values(JSON.parse(localStorage.getItem('qingribu_taskcheck_v1') ?? '{}')));

test('a space made on the server from one browser is joined from another by its link, and a tick reaches it', async () => {
  const space = `${dav.url}qingribu/`;
  const home = await session.open(server, { storage: RECORDS });
  await showCard(home);
  assert.match(await home.textContent('#syncCard'), /保存在这个浏览器里（IndexedDB）/);
  await home.fill('#syncServer', space);
  await home.fill('#syncUser', 'mama');
  await home.fill('#syncPassword', PASSWORD);
  await home.fill('#syncPassphrase', PASSPHRASE);
  await home.fill('#syncPassphraseAgain', PASSPHRASE);
  await home.fill('#syncDeviceName', '家里的电脑');
  await home.click('#syncStart');
  await home.waitForSelector('#syncCard .sync-device', { timeout: 30000 });
  const files = readdirSync(path.join(dav.dataDir, 'qingribu'));
  assert.ok(files.includes('qingribu-space.json'), files.join());
  assert.equal(files.filter((name) => name.startsWith('device-')).length, 1);
  assert.deepEqual(files.filter((name) => name.startsWith('.')), [], 'no upload temporary is left');

  await home.click('#syncAddDevice');
  const link = await home.inputValue('#syncJoinLink');
  assert.ok(link.startsWith(`${server.url}#join?server=`), link);
  assert.equal(await readQr(home), link);
  for (const secret of [PASSWORD, encodeURIComponent(PASSWORD), PASSPHRASE, encodeURIComponent(PASSPHRASE), 'mama']) {
    assert.ok(!link.includes(secret), 'the link holds no secret');
  }
  await showCard(home);
  await home.locator('#syncAddPanel').scrollIntoViewIfNeeded();
  await home.screenshot({ path: screenshotPath('sync-server-card-1024x720') });

  // The phone opens the link: the join form, filled in, the fragment gone from the address bar.
  const phone = await session.open(server, { width: 360, height: 640, storage: RECORDS, url: link });
  await phone.waitForSelector('#syncCard [data-sync-mode][value="join"]:checked');
  assert.equal(await phone.inputValue('#syncServer'), space);
  assert.equal(new URL(phone.url()).hash, '');
  assert.equal(await phone.evaluate(() => document.activeElement.id), 'syncUser');
  await phone.screenshot({ path: screenshotPath('sync-join-form-360x640') });
  assert.deepEqual(await accessibilityFaults(phone, 'the join form'), []);
  // The keyboard alone: each field in turn, Enter to join.
  await phone.keyboard.type('mama');
  await phone.keyboard.press('Tab');
  await phone.keyboard.type(PASSWORD);
  await phone.keyboard.press('Tab');
  await phone.keyboard.type(PASSPHRASE);
  await phone.keyboard.press('Tab');
  assert.equal(await phone.evaluate(() => document.activeElement.id), 'syncDeviceName');
  await phone.keyboard.type('妈妈的手机');
  await phone.keyboard.press('Enter');
  await pollPage(phone, () => document.querySelectorAll('#syncCard .sync-device').length, (count) => count === 2, { tries: 300 });
  await phone.locator('#syncCard .sync-devices').scrollIntoViewIfNeeded();
  await phone.screenshot({ path: screenshotPath('sync-joined-360x640') });
  const stored = await phone.evaluate(() => Object.values(localStorage).join('\n'));
  assert.ok(!stored.includes(PASSWORD) && !stored.includes(PASSPHRASE), 'no secret in the page’s storage');

  // A tick at home reaches the phone at its next sync (here: the network coming back).
  await home.click('.nav-btn[data-tab="check"]');
  await home.click('#taskList input[data-task="math"]');
  await pollPage(
    phone,
    () => {
      window.dispatchEvent(new Event('online'));
      return Object.values(JSON.parse(localStorage.getItem('qingribu_taskcheck_v1') ?? '{}')).some((day) => day.math === true);
    },
    Boolean,
    { tries: 150, everyMs: 400 },
  );
  assert.deepEqual(await ticks(phone), await ticks(home));

  // The card at a small window, its "添加设备" open, reached and used by the keyboard.
  await phone.setViewportSize({ width: 360, height: 480 });
  await showCard(phone);
  await phone.focus('#syncNow');
  await phone.keyboard.press('Tab');
  assert.equal(await phone.evaluate(() => document.activeElement.id), 'syncAddDevice');
  await phone.keyboard.press('Enter');
  await phone.waitForSelector('#syncAddPanel svg.sync-qr');
  assert.equal(await phone.getAttribute('#syncAddDevice', 'aria-expanded'), 'true');
  assert.equal(await phone.evaluate(() => document.activeElement.id), 'syncAddDevice', 'the focus stays on the button');
  await phone.screenshot({ path: screenshotPath('sync-server-card-360x480') });
  assert.deepEqual(await accessibilityFaults(phone, 'the card with “添加设备” open'), []);
  assert.deepEqual([home.errors, phone.errors], [[], []]);
  joined = phone;
  assert.doesNotMatch(readFileSync(path.join(dav.dataDir, 'qingribu', files.find((n) => n.startsWith('device-')))).toString('latin1'), /数学|mama/);
});

test('a password changed on the server pauses sync with its cause in words; the new one typed on the card resumes it', async (t) => {
  if (!joined) return t.skip('needs the joined phone of the test before');
  const phone = joined;
  await phone.setViewportSize({ width: 360, height: 640 });
  // Apache reads its password file at each request.
  execFileSync('htpasswd', ['-b', '-B', '-C', '5', path.join(path.dirname(dav.dataDir), 'htpasswd'), 'mama', 'new-app-pw-2']);
  await showCard(phone);
  await phone.click('#syncNow');
  await phone.waitForSelector('#syncCredentialsForm');
  assert.match(await phone.textContent('#syncError'), /用户名或密码不对，同步已暂停/);
  await phone.locator('#syncCredentialsForm').scrollIntoViewIfNeeded();
  await phone.screenshot({ path: screenshotPath('sync-server-refused-360x640') });
  // Paused: the network coming back asks nothing of the server.
  const before = dav.accessLog().split('\n').length;
  await phone.evaluate(() => window.dispatchEvent(new Event('online')));
  await phone.waitForTimeout(600);
  assert.equal(dav.accessLog().split('\n').length, before, 'no request while paused');
  await phone.fill('#syncPassword', 'new-app-pw-2');
  await phone.press('#syncPassword', 'Enter');
  await pollPage(phone, () => !document.getElementById('syncCredentialsForm') && document.getElementById('syncError').textContent === '', Boolean, { tries: 200 });
  assert.deepEqual(phone.errors, []);
});
