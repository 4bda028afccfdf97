// Starts WebKitWebDriver on a free port and opens a WebDriver session that launches a
// WebKitGTK program (the app's test build) with the given arguments.
import { execFile, spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

const DRIVER = '/usr/bin/WebKitWebDriver';

/** A free TCP port on loopback. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitUntilListening(url, child, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with status ${child.exitCode}`);
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`WebKitWebDriver did not answer on ${url} within ${timeoutMs} ms`);
}

// The driver's own process id when it was started through a wrapper (a private bus): the one
// WebKitWebDriver in the wrapper's process group.
async function driverIn(group) {
  const end = Date.now() + 10000;
  while (Date.now() < end) {
    const found = await new Promise((resolve) => {
      execFile('pgrep', ['-g', String(group), '-x', 'WebKitWebDriver'], (error, stdout) =>
        resolve(error ? [] : stdout.split('\n').filter(Boolean).map(Number)),
      );
    });
    if (found.length === 1) return found[0];
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no WebKitWebDriver in process group ${group}`);
}

/**
 * Starts the driver in a process group of its own, so stopping it also ends any program it
 * launched and did not close. `wrap` is a command the driver runs under (its arguments after
 * it), `env` the environment of both; a second app instance uses them for a bus of its own.
 */
export async function startWebDriver({ wrap = [], env = process.env } = {}) {
  const port = await freePort();
  const [program, ...args] = [...wrap, DRIVER, `--port=${port}`];
  const child = spawn(program, args, { detached: true, env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => {
    log += chunk;
  });
  const url = `http://127.0.0.1:${port}`;
  await waitUntilListening(url, child);
  const pid = wrap.length ? await driverIn(child.pid) : child.pid;
  return {
    url,
    pid,
    log: () => log,
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        return; // already gone
      }
      const timer = setTimeout(() => {
        try {
          process.kill(-child.pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }, 3000);
      await exited;
      clearTimeout(timer);
    },
  };
}

/**
 * A WebDriver session whose browser is `binary args...`. Selenium's Builder insists on a
 * browser name, which WebKitWebDriver would then match against the program's own name, so
 * the session is created directly with only the WebKitGTK options.
 */
export function createSession(driverUrl, binary, args) {
  const capabilities = new Capabilities({ 'webkitgtk:browserOptions': { binary, args } });
  return WebDriver.createSession(new Executor(new HttpClient(driverUrl)), capabilities);
}
