// Driving the "同步" card on a WebDAV server in either edition: the real desktop window through
// WebDriver, the web edition in Chromium through Playwright. Both get one small face
// ({ kind, run(fn, ...args), fill(selector, text), click(selector) }) so a test speaks to three
// devices alike. Also what a test reads back: the records, the card's error, the server's files.
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { evaluate } from './app.mjs';
import { waitFor } from './session.mjs';
import { typeInto } from './typing.mjs';
import { clickFresh, PASSPHRASE, RECORD_KEYS } from './sync-card.mjs';
// What "the same records" means: the merge table's own comparison.
import { canonical } from '../../../page/sync/align.js';

export { canonical, PASSPHRASE };

/** The desktop window (a WebDriver session) as a device. */
export function desktopDevice(driver) {
  return {
    kind: 'desktop',
    driver,
    run: (fn, ...args) => evaluate(driver, fn, ...args),
    fill: (selector, text) => typeInto(driver, selector, text),
    click: (selector) => clickFresh(driver, selector),
  };
}

/** The web edition in Chromium (a Playwright page) as a device. */
export function webDevice(page) {
  return {
    kind: 'web',
    page,
    run: (fn, ...args) => page.evaluate(`(${fn})(...${JSON.stringify(args)})`),
    fill: (selector, text) => page.locator(selector).fill(text),
    click: (selector) => page.locator(selector).click(),
  };
}


/** The synced records a device holds, parsed. */
export const records = (device) =>
  device.run((keys) => Object.fromEntries(Object.entries(keys).map(([member, key]) => [member, JSON.parse(localStorage.getItem(key))])), RECORD_KEYS);

/** Every record the page keeps (its sync state apart), as one text: equal texts, untouched records. */
export const recordText = (device) =>
  device.run(() =>
    JSON.stringify(Object.fromEntries(Object.entries(localStorage).filter(([key]) => key.startsWith('qingribu_') && !key.startsWith('qingribu_sync')).sort())),
  );

export const errorText = (device) => device.run(() => document.getElementById('syncError')?.textContent ?? '');
export const cardText = (device) => device.run(() => document.getElementById('syncCard')?.textContent ?? '');
export const deviceCount = (device) => device.run(() => document.querySelectorAll('#syncCard .sync-device').length);

export async function openTab(device, tab) {
  await device.click(`.nav-btn[data-tab="${tab}"]`);
  await waitFor(() => device.run((t) => document.getElementById(`tab-${t}`).classList.contains('active'), tab), { what: `the ${tab} tab` });
}

// The card's form for a server: address, user name and password beside the passphrase and the
// device's name. mode: 'create' or 'join'; send: false leaves the filled form unsent.
export async function setUpServerSync(device, { mode, url, user, password, name, passphrase = PASSPHRASE, send = true }) {
  await openTab(device, 'settings');
  if (mode === 'join') await device.click('#syncCard [data-sync-mode][value="join"]');
  // Where a folder is possible too (the desktop), the server is chosen first.
  const where = '#syncCard [data-sync-where][value="server"]';
  if (await device.run((s) => document.querySelector(s) !== null, where)) await device.click(where);
  await device.fill('#syncServer', url);
  await device.fill('#syncUser', user);
  await device.fill('#syncPassword', password);
  await device.fill('#syncPassphrase', passphrase);
  if (mode === 'create') await device.fill('#syncPassphraseAgain', passphrase);
  await device.fill('#syncDeviceName', name);
  if (send) await device.click('#syncStart');
}

/** Waits until the card lists `count` devices (a set-up or join has finished its first sync). */
export async function untilDevices(device, count, { what = `${count} devices listed`, requests = null } = {}) {
  try {
    await waitFor(async () => (await deviceCount(device)) === count, { timeoutMs: 90000, what: `${what} (${device.kind})` });
  } catch (error) {
    const sent = requests ? `; its last requests: ${JSON.stringify(requests.slice(-8))}` : '';
    throw new Error(`${error.message}; the card says: ${await cardText(device).catch(() => '?')}${sent}`);
  }
}

const syncReady = (device) => device.run(() => document.getElementById('syncNow')?.disabled === false);

/** "立即同步", and the wait for that run to end. */
export async function syncNow(device) {
  await openTab(device, 'settings');
  await waitFor(() => syncReady(device), { timeoutMs: 90000, what: `the sync button (${device.kind})` });
  const runs = await syncRuns(device);
  await device.click('#syncNow');
  await waitFor(async () => (await syncRuns(device)) > runs && (await syncReady(device)), {
    timeoutMs: 90000,
    what: `the sync to end (${device.kind})`,
  });
}

/** How many sync runs the page has measured so far (it marks each as "qingribu:sync"). */
export const syncRuns = (device) => device.run(() => performance.getEntriesByName('qingribu:sync').length);

/** A tick through the check-in tab. */
export async function tick(device, task) {
  await openTab(device, 'check');
  const box = `#taskList input[data-task="${task}"]`;
  await waitFor(() => device.run((s) => document.querySelector(s) !== null, box), { what: `the box of ${task}` });
  await device.click(box);
}

/** A reading-log entry of `amount` pages for the first plan's book. */
export async function logEntry(device, amount) {
  await openTab(device, 'read');
  await device.run(() => {
    const select = document.getElementById('readBook');
    select.value = 'book1';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await device.fill('#readAmount', String(amount));
  await device.click('#readForm button[type="submit"]');
}

/** The device in no space and with no server: storage holding only a named profile. */
export async function forgetServer(device, name = '小明') {
  await device.run(async (profile) => {
    localStorage.clear();
    localStorage.setItem('qingribu_profile_v1', JSON.stringify({ name: profile }));
    await window.qingribuBridge?.invoke('plugin:sync|set_folder', { path: null });
    await window.qingribuBridge?.invoke('plugin:sync|set_server', { url: null });
  }, name);
  if (device.kind === 'desktop') await device.driver.navigate().refresh();
  else await device.page.reload();
  await waitFor(() => device.run(() => document.getElementById('syncForm') !== null), { what: 'the card in no space' });
}

/** The space's files on the server's disk as {name: sha256} (with `sizes`, {name: {size, sha256}});
 * upload temporaries apart. */
export function serverFiles(dataDir, space, { sizes = false } = {}) {
  const folder = path.join(dataDir, space);
  if (!existsSync(folder)) return {};
  return Object.fromEntries(
    readdirSync(folder)
      .filter((name) => !name.startsWith('.'))
      .sort()
      .map((name) => {
        const bytes = readFileSync(path.join(folder, name));
        const sha256 = createHash('sha256').update(bytes).digest('hex');
        return [name, sizes ? { size: bytes.length, sha256 } : sha256];
      }),
  );
}

/** Where a desktop device keeps the password after all: files under `roots` (its data, config and
 * cache folders), its `log`, its local storage; as a list of places, empty when nowhere. The
 * password is looked for as typed and as it travels (Basic user:password in base64). */
export async function passwordTraces(device, { roots, log, user, password }) {
  const needles = [password, Buffer.from(`${user}:${password}`).toString('base64')];
  const stored = await device.run(() => JSON.stringify({ ...localStorage }));
  return [
    ...roots.flatMap((root) => filesHolding(root, needles)),
    ...(needles.some((needle) => log.includes(needle)) ? ['the log'] : []),
    ...(needles.some((needle) => stored.includes(needle)) ? ['local storage'] : []),
  ];
}

/** Every file under `root` whose bytes hold any of `needles` (texts), as paths. */
function filesHolding(root, needles) {
  const found = [];
  const visit = (dir) => {
    if (!existsSync(dir)) return;
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) visit(full);
      else if (entry.isFile()) {
        const bytes = readFileSync(full);
        if (needles.some((needle) => bytes.includes(Buffer.from(needle)))) found.push(full);
      }
    }
  };
  visit(root);
  return found;
}
