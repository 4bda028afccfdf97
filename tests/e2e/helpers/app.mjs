// Launches the real qingribu executable (test build, driven through WebDriver automation)
// inside the desktop session, and restarts it on the same XDG data to test persistence.
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { sessionPaths, waitFor } from './session.mjs';
import { createSession, startWebDriver } from './webdriver.mjs';

const root = fileURLToPath(new URL('../../../', import.meta.url));
export const APP_URL = 'app://qingribu/index.html';

/** The test build's executable; QINGRIBU_APP overrides it. */
export function appBinary() {
  const binary = process.env.QINGRIBU_APP || `${root}out/test/host/gtk/qingribu`;
  if (!existsSync(binary)) {
    throw new Error(
      `No app executable at ${binary}: build it with scripts/build.sh test ` +
        '(cmake -S . -B out/test -DQINGRIBU_TEST_BUILD=ON) or set QINGRIBU_APP',
    );
  }
  return binary;
}

/**
 * Runs `fn(...args)` in the page and gives back its result, awaiting a returned promise.
 * A rejection or throw comes back as {error: message} instead of failing the call, so tests can
 * compare error texts. `fn` is serialised: it may use only its arguments and page globals.
 */
export async function inPage(driver, fn, ...args) {
  const outcome = await driver.executeScript(
    `const fn = (${fn}); const args = arguments[0];
     const message = (e) => (typeof e === 'string' ? e : e && e.message !== undefined ? e.message : String(e));
     try {
       return Promise.resolve(fn(...args)).then((value) => ({ value }), (e) => ({ error: message(e) }));
     } catch (e) {
       return { error: message(e) };
     }`,
    args,
  );
  return outcome;
}

/** Like inPage, but a rejection fails the test with the page's message. */
export async function evaluate(driver, fn, ...args) {
  const outcome = await inPage(driver, fn, ...args);
  if ('error' in outcome) throw new Error(`page script failed: ${outcome.error}`);
  return outcome.value ?? null;
}

/** Everything in the page's local storage, as {key: text}. */
export function storageItems(driver) {
  return evaluate(driver, () => ({ ...localStorage }));
}

/** Local storage holds exactly `entries` ([[key, text], …]) afterwards. */
export function replaceStorage(driver, entries) {
  return evaluate(
    driver,
    (list) => {
      localStorage.clear();
      // A text handed over by WebDriver is held in two bytes a character, and the engine counts
      // its storage quota in the bytes held; the page's own JSON.stringify holds ASCII in one.
      // So each JSON text is stored as the page would have written it, which lets a seeded
      // profile hold as much as the page itself can store.
      const asPageWrites = (text) => {
        try {
          const again = JSON.stringify(JSON.parse(text));
          return again === text ? again : text;
        } catch {
          return text;
        }
      };
      for (const [key, text] of list) localStorage.setItem(key, asPageWrites(text));
    },
    entries,
  );
}

async function startOnce(args = [], driverOptions = {}) {
  const binary = appBinary();
  const webDriver = await startWebDriver(driverOptions);
  let driver;
  try {
    driver = await createSession(webDriver.url, binary, ['--automation', ...args]);
    await waitFor(
      async () =>
        (await driver.executeScript('return document.readyState')) === 'complete' &&
        (await driver.getCurrentUrl()) === APP_URL,
      { timeoutMs: 20000, what: `the window to load ${APP_URL}` },
    );
  } catch (error) {
    await webDriver.stop();
    throw new Error(`${error.message}\nWebKitWebDriver log:\n${webDriver.log().slice(-4000)}`);
  }
  return { driver, webDriver };
}

const run = promisify(execFile);

// An ended process that its parent has not reaped yet (a zombie) counts as ended.
function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

/** The app's process id: the program WebKitWebDriver started. */
async function hostPid(webDriver) {
  const { stdout } = await run('pgrep', ['-P', String(webDriver.pid)]);
  const pids = stdout.split('\n').filter(Boolean).map(Number);
  if (pids.length !== 1) throw new Error(`expected one app process under WebKitWebDriver, got ${pids}`);
  return pids[0];
}

async function descendants(pid) {
  const { stdout } = await run('pgrep', ['-P', String(pid)]).catch(() => ({ stdout: '' }));
  const children = stdout.split('\n').filter(Boolean).map(Number);
  const below = await Promise.all(children.map(descendants));
  return [...children, ...below.flat()];
}

// Stores `profile` and loads the document again, so the page starts as it does for a person
// who has given a name: without the welcome guide over the window.
async function startWithProfile(driver, profile) {
  await evaluate(driver, (text) => localStorage.setItem('qingribu_profile_v1', text), JSON.stringify(profile));
  await driver.navigate().refresh();
  await waitFor(
    async () =>
      (await driver.executeScript('return document.readyState')) === 'complete' &&
      (await driver.executeScript("return document.querySelectorAll('#themeBtns .theme-btn').length")) === 3,
    { what: 'the page to start again with the stored profile' },
  );
}

/**
 * Starts the app; returns a handle with the WebDriver `driver`, `restart()` (close the process and
 * start it again on the same profile, as a user would), `signalAndRestart(signal, justBefore)`
 * (run `justBefore(driver)`, send the app's process the signal at once, wait for it and its web
 * processes to end, start it again; gives back what `justBefore` gave), `closeWindowAndRestart`
 * (the same with the window closed), `endAndRestart(justBefore, end, what)` (the same, ended by
 * `end(pid)`), `processes()` and `close()`. With `profile`, that record is stored before the tests
 * begin (the welcome guide opens on every start without a name). `args` follow --automation on
 * every start (--unique: a later start hands over to it, as to an app a person started).
 * `driver` ({wrap, env}) starts the driver, and so the app, under a wrapper command with its own
 * environment (see second-instance.mjs).
 */
export async function launchApp({ profile, args = [], driver: driverOptions = {} } = {}) {
  sessionPaths();
  let current = await startOnce(args, driverOptions);
  if (profile) await startWithProfile(current.driver, profile);
  const stop = async () => {
    try {
      await current.driver.quit();
    } finally {
      await current.webDriver.stop();
    }
  };
  // Runs `justBefore(driver)`, then `end(pid)` at once; waits for the app and its web processes
  // to end, and starts it again on the same profile. Gives back what `justBefore` gave.
  const endAndRestart = async (justBefore, end, what) => {
    const pid = await hostPid(current.webDriver);
    const tree = [pid, ...(await descendants(pid))];
    const result = await justBefore(current.driver);
    await end(pid);
    // The web and network processes finish their own shutdown after the app has gone; the
    // driver is stopped (which ends its whole process group) only once they have.
    await waitFor(() => tree.every((p) => !isRunning(p)), {
      timeoutMs: 15000,
      what: `the app and its web processes to end after ${what}`,
    });
    await current.webDriver.stop();
    current = await startOnce(args, driverOptions);
    return result;
  };
  return {
    get driver() {
      return current.driver;
    },
    async restart() {
      await stop();
      current = await startOnce(args, driverOptions);
    },
    /** Runs `justBefore(driver)`, then `end(pid)`; waits for the app to end and starts it again. */
    endAndRestart(justBefore, end, what) {
      return endAndRestart(justBefore, end, what);
    },
    /** What the app and its driver wrote to stderr since this start. */
    log: () => current.webDriver.log(),
    /** The app's process id and those of its web, network and helper processes. */
    async processes() {
      const pid = await hostPid(current.webDriver);
      return { host: pid, below: await descendants(pid) };
    },
    signalAndRestart(signal, justBefore = async () => undefined) {
      return endAndRestart(justBefore, (pid) => process.kill(pid, signal), signal);
    },
    /** Like signalAndRestart, but the window is closed, as its close button does. */
    closeWindowAndRestart(justBefore = async () => undefined) {
      // The reply may never come once the app has gone; the app's ending is what is awaited.
      return endAndRestart(justBefore, () => void current.driver.close().catch(() => undefined), 'the window was closed');
    },
    close: stop,
  };
}
