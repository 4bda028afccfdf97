// A second copy of the app beside the session's own: its own XDG data, config, cache and
// runtime folders, on a private session bus of its own (with its own notification server and
// keyring), so that it neither hands over to the first copy nor shares its records or keys.
// Both show on the session's display. Two windows can then share one sync folder.
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from './app.mjs';

const SESSION_SCRIPT = fileURLToPath(new URL('../../../scripts/with-desktop-session.sh', import.meta.url));

/**
 * Starts the second instance; gives back launchApp's handle plus `folders` ({root, data, config,
 * keyring}). `close()` ends it, its bus and servers, and removes its folders.
 */
export async function launchSecondInstance({ profile, args = [] } = {}) {
  const root = await mkdtemp(join(process.env.TMPDIR || tmpdir(), 'qingribu-second.'));
  const folders = {
    root,
    data: join(root, 'data'),
    config: join(root, 'config'),
    cache: join(root, 'cache'),
    runtime: join(root, 'runtime'),
    keyring: join(root, 'keyring'),
  };
  await Promise.all(Object.values(folders).map((folder) => mkdir(folder, { recursive: true })));
  await mkdir(folders.runtime, { recursive: true, mode: 0o700 });
  const env = {
    ...process.env,
    XDG_DATA_HOME: folders.data,
    XDG_CONFIG_HOME: folders.config,
    XDG_CACHE_HOME: folders.cache,
    XDG_RUNTIME_DIR: folders.runtime,
    QINGRIBU_SESSION_DIR: root,
    QINGRIBU_KEYRING_DIR: folders.keyring,
    QINGRIBU_NOTIFY_LOG: join(root, 'notify.log'),
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  let app;
  try {
    app = await launchApp({
      profile,
      args,
      driver: { wrap: ['dbus-run-session', '--', 'bash', SESSION_SCRIPT, '--inside-bus'], env },
    });
  } catch (error) {
    await rm(root, { recursive: true, force: true });
    throw error;
  }
  return {
    get driver() {
      return app.driver;
    },
    folders,
    restart: () => app.restart(),
    processes: () => app.processes(),
    log: () => app.log(),
    signalAndRestart: (...a) => app.signalAndRestart(...a),
    endAndRestart: (...a) => app.endAndRestart(...a),
    async close() {
      try {
        await app.close();
      } finally {
        await rm(root, { recursive: true, force: true });
      }
    },
  };
}
