// The web edition in WebKitGTK, the engine family of Safari on iPads and iPhones: a built copy
// served under a sub-path on loopback (tests/web's helpers), opened in a bare web window of ours
// (tests/e2e/tools/web-window) on a profile folder of its own and driven through WebKitWebDriver.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildEdition, ROOT, SUB_PATH } from '../../web/helpers/web-session.mjs';
import { serveWebFolder } from '../../../tools/serve-web/static-server.mjs';
import { sessionPaths, waitFor } from './session.mjs';
import { createSession, startWebDriver } from './webdriver.mjs';

export { buildEdition };

function windowBinary() {
  const binary = process.env.QINGRIBU_WEB_WINDOW || path.join(ROOT, 'out/test/tests/e2e/tools/web-window');
  if (!existsSync(binary)) throw new Error(`No web window at ${binary}: build it with scripts/build.sh test`);
  return binary;
}

// A page script that moves the page's clock to `startMs` and lets it run on from there.
function clockScript(startMs) {
  return `(() => {
    const RealDate = Date;
    const offset = ${startMs} - RealDate.now();
    class ShiftedDate extends RealDate {
      constructor(...args) { if (args.length === 0) super(RealDate.now() + offset); else super(...args); }
      static now() { return RealDate.now() + offset; }
    }
    globalThis.Date = ShiftedDate;
  })();`;
}

/**
 * Servers and windows of one test file. open(server, {storage, clockAt, notifications,
 * privateWindow}) starts a window on a fresh profile (kept in memory only for a private one), seeds local storage (then loads again) and gives back
 * { driver, run(fn, ...args), reopen(), close() }; reopen() starts the window again on the same
 * profile, as a person reopens the app.
 */
export function startWebWindows() {
  sessionPaths();
  const servers = new Set();
  const windows = new Set();
  const folders = [];
  return {
    async serve(root) {
      const server = await serveWebFolder({ root, base: SUB_PATH });
      servers.add(server);
      return server;
    },
    async open(server, { storage, clockAt, notifications = false, privateWindow = false } = {}) {
      const profile = mkdtempSync(path.join(tmpdir(), 'qingribu-webkit-'));
      folders.push(profile);
      const args = ['--profile', profile, ...(privateWindow ? ['--private'] : [])];
      if (clockAt !== undefined) {
        const script = path.join(profile, 'clock.js');
        writeFileSync(script, clockScript(clockAt));
        args.push('--init-script', script);
      }
      if (notifications) args.push('--allow-notifications', new URL(server.url).origin);
      const url = server.url;
      let current;
      const start = async () => {
        const webDriver = await startWebDriver();
        try {
          const driver = await createSession(webDriver.url, windowBinary(), args);
          current = { driver, webDriver };
          await load(driver, url);
        } catch (error) {
          await webDriver.stop();
          throw new Error(`${error.message}\nWebKitWebDriver log:\n${webDriver.log().slice(-4000)}`);
        }
      };
      // The driver's own ending may never answer for a window left in a bad state: after a few
      // seconds the driver's process group is ended anyway. Before that, the window's web and
      // network processes get the time to end by themselves, as they do when a person closes a
      // browser: the network process writes local storage to disk on its way out.
      const stop = async () => {
        try {
          await Promise.race([current?.driver.quit(), new Promise((resolve) => setTimeout(resolve, 5000).unref())]);
          if (current) await untilOnlyDriverLeft(current.webDriver.pid);
        } catch {
          // the window may be gone already
        } finally {
          await current?.webDriver.stop();
        }
      };
      await start();
      const window = {
        get driver() {
          return current.driver;
        },
        // Runs `fn(...args)` in the page, awaiting a returned promise; a rejection fails the call.
        async run(fn, ...fnArgs) {
          const outcome = await current.driver.executeAsyncScript(
            `const done = arguments[arguments.length - 1];
             Promise.resolve().then(() => (${fn})(...arguments[0]))
               .then((value) => done({ value }), (e) => done({ error: String(e && e.message || e) }));`,
            fnArgs,
          );
          if (outcome.error) throw new Error(`page script failed: ${outcome.error}`);
          return outcome.value ?? null;
        },
        async reload() {
          await current.driver.navigate().refresh();
          await untilStarted(current.driver);
        },
        async reopen() {
          await stop();
          await start();
        },
        close: stop,
      };
      windows.add(window);
      if (storage) {
        await window.run((items) => {
          for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
        }, storage);
        await window.reload();
      }
      return window;
    },
    async close() {
      for (const window of windows) await window.close();
      for (const server of servers) await server.close();
      for (const folder of folders) rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Waits (up to 10 s) until the driver's process group holds the driver alone.
async function untilOnlyDriverLeft(driverPid) {
  const others = () => {
    try {
      const listed = execFileSync('pgrep', ['-g', String(driverPid)], { encoding: 'utf8' });
      return listed.split('\n').filter((pid) => pid && Number(pid) !== driverPid).length;
    } catch {
      return 0; // pgrep finds nothing
    }
  };
  await waitFor(() => others() === 0, { timeoutMs: 10000, what: 'the window and its web processes to end' }).catch(() => {});
}

async function untilStarted(driver) {
  await waitFor(
    async () =>
      (await driver.executeScript('return document.readyState')) === 'complete' &&
      (await driver.executeScript("return document.querySelectorAll('#themeBtns .theme-btn').length")) === 3,
    { timeoutMs: 20000, what: 'the web edition to start' },
  );
}

async function load(driver, url) {
  await driver.get(url);
  await untilStarted(driver);
}

// Waits until the offline worker controls the page; gives back the names of the caches then.
export function untilWorkerControls(window) {
  return window.run(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
    }
    return caches.keys();
  });
}

export { waitFor };
