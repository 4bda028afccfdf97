// What the private desktop session (scripts/with-desktop-session.sh) records: addresses given
// to the fake link handler, calls to the mock notification server, files in Downloads.
import { execFile } from 'node:child_process';
import { mkdir, readdir, readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const here = new URL('.', import.meta.url).pathname;

/** The session's paths; throws a clear message when run outside the session script. */
export function sessionPaths() {
  const {
    QINGRIBU_OPENED_LINKS: openedLinks,
    QINGRIBU_DOWNLOAD_DIR: downloads,
    QINGRIBU_NOTIFY_LOG: notifyLog,
    DISPLAY: display,
  } = process.env;
  if (!openedLinks || !downloads || !notifyLog || !display) {
    throw new Error(
      'The end-to-end tests need a private desktop session: ' +
        'run them as scripts/with-desktop-session.sh node --test --test-concurrency=1 tests/e2e/',
    );
  }
  return { openedLinks, downloads, notifyLog };
}

/** Addresses the fake link handler received, in order. */
export async function openedLinks() {
  const text = await readFile(sessionPaths().openedLinks, 'utf8');
  return text.split('\n').filter(Boolean);
}

/** File names in the Downloads folder, sorted. */
export async function downloadedFiles() {
  return (await readdir(sessionPaths().downloads)).sort();
}

export async function readDownload(name) {
  return readFile(join(sessionPaths().downloads, name), 'utf8');
}

export async function emptyDownloads() {
  const dir = sessionPaths().downloads;
  await rm(dir, { recursive: true, force: true });
  await mkdir(dir, { recursive: true });
}

/**
 * Notify calls the mock notification server received: [{appName, title, body, hints, ...}].
 * Debian's python (not the first python3 on PATH) has the D-Bus bindings.
 */
export async function notifications() {
  sessionPaths();
  const { stdout } = await run('/usr/bin/python3', [join(here, 'notify-calls.py')]);
  return JSON.parse(stdout);
}

/** Polls `probe` until it returns a truthy value; that value is the result. `what` names the wait (a
 * function when the name is only known at the end). */
export async function waitFor(probe, { timeoutMs = 10000, intervalMs = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      const detail = last instanceof Error ? last.message : JSON.stringify(last);
      const named = typeof what === 'function' ? what() : what;
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${named} (last: ${detail})`);
    }
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

/** Accepts the next dialog (confirm or alert) of the WebDriver session and gives back its text. */
export async function acceptNextDialog(driver) {
  const dialog = await waitFor(
    async () => {
      try {
        return await driver.switchTo().alert();
      } catch {
        return false;
      }
    },
    { what: 'a dialog' },
  );
  const text = await dialog.getText();
  await dialog.accept();
  return text;
}
