// Two Syncthing instances (Debian `syncthing`) on loopback only, as two computers of a family
// that each keep a copy of the same folders: no discovery, no relays, no NAT traversal, no
// usage reports or upgrades; each is told the other's address. Each gets its own home folder
// (keys, config, database) under a temporary folder.
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { waitFor } from './session.mjs';
import { freePort } from './webdriver.mjs';

const run = promisify(execFile);
const SYNCTHING = '/usr/bin/syncthing';

const escapeXml = (text) =>
  text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' })[c]);

// Sets <name>…</name> inside <options>, adding it when the generated config lacks it.
function setOption(xml, name, value) {
  const pattern = new RegExp(`<${name}>[^<]*</${name}>`);
  if (pattern.test(xml)) return xml.replace(pattern, `<${name}>${value}</${name}>`);
  return xml.replace('</options>', `    <${name}>${value}</${name}>\n    </options>`);
}

function configure(xml, { self, other, listenPort, otherPort, guiPort, folders }) {
  let text = xml.replace(/\s*<folder [\s\S]*?<\/folder>/g, '');
  const folderXml = folders
    .map(
      ({ id, folder }) => `
    <folder id="${escapeXml(id)}" label="${escapeXml(id)}" path="${escapeXml(folder)}" type="sendreceive" rescanIntervalS="60" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="${self}" introducedBy=""></device>
        <device id="${other}" introducedBy=""></device>
        <minDiskFree unit="%">0</minDiskFree>
        <markerName>.stfolder</markerName>
    </folder>`,
    )
    .join('');
  const peer = `
    <device id="${other}" name="peer" compression="metadata" introducer="false" skipIntroductionRemovals="false" introducedBy="">
        <address>tcp://127.0.0.1:${otherPort}</address>
        <paused>false</paused>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>`;
  text = text.replace(/(<configuration[^>]*>)/, `$1${folderXml}${peer}`);
  text = text.replace(/(<gui [^>]*>\s*<address>)[^<]*(<\/address>)/, `$1127.0.0.1:${guiPort}$2`);
  const options = {
    listenAddress: `tcp://127.0.0.1:${listenPort}`,
    globalAnnounceEnabled: 'false',
    localAnnounceEnabled: 'false',
    relaysEnabled: 'false',
    natEnabled: 'false',
    urAccepted: '-1',
    startBrowser: 'false',
    autoUpgradeIntervalH: '0',
    crashReportingEnabled: 'false',
    reconnectionIntervalS: '1',
  };
  for (const [name, value] of Object.entries(options)) text = setOption(text, name, value);
  return text;
}

async function generate(home) {
  const env = { ...process.env, HOME: home, STNODEFAULTFOLDER: '1', STNOUPGRADE: '1' };
  await run(SYNCTHING, ['generate', `--home=${home}`, '--no-default-folder'], { env });
  const { stdout } = await run(SYNCTHING, [`--home=${home}`, '--device-id'], { env });
  const apiKey = /<apikey>([^<]+)<\/apikey>/.exec(readFileSync(path.join(home, 'config.xml'), 'utf8'))?.[1];
  return { deviceId: stdout.trim(), apiKey, env };
}

/**
 * Starts instances "a" and "b" sharing each of `folders` ([{id, a, b}]: the folder's id and its
 * path on each side; the paths must exist). Gives back {a, b, rest(side, address), waitConnected(),
 * stop()}; each side has {deviceId, gui (its REST address), apiKey, pid, pids(), log()}.
 */
export async function startSyncthingPair({ folders }) {
  const root = mkdtempSync(path.join(process.env.TMPDIR || tmpdir(), 'qingribu-syncthing.'));
  const sides = {};
  // A port closed a moment ago may be handed out again: the four must differ, or both instances
  // listen on one port and never meet.
  const ports = new Set();
  while (ports.size < 4) ports.add(await freePort());
  const [aListen, aGui, bListen, bGui] = [...ports];
  const portsOf = { a: [aListen, aGui], b: [bListen, bGui] };
  for (const name of ['a', 'b']) {
    const home = path.join(root, name);
    mkdirSync(home);
    const [listenPort, guiPort] = portsOf[name];
    sides[name] = { name, home, ...(await generate(home)), listenPort, guiPort };
  }
  const children = [];
  const stop = async () => {
    await Promise.all(
      children.map(
        (child) =>
          new Promise((resolve) => {
            if (child.exitCode !== null || child.signalCode !== null) return resolve();
            // Each runs as a monitor, which ends the syncthing it started; the group ends
            // whatever else is left.
            const signal = (name) => {
              try {
                process.kill(-child.pid, name);
              } catch {
                // already gone
              }
            };
            const timer = setTimeout(() => signal('SIGKILL'), 5000);
            child.once('exit', () => {
              clearTimeout(timer);
              resolve();
            });
            signal('SIGTERM');
          }),
      ),
    );
    rmSync(root, { recursive: true, force: true });
  };
  try {
    for (const [name, otherName] of [
      ['a', 'b'],
      ['b', 'a'],
    ]) {
      const side = sides[name];
      const other = sides[otherName];
      const file = path.join(side.home, 'config.xml');
      const shared = folders.map(({ id, [name]: folder }) => {
        // The marker a Syncthing folder must hold, so that an empty or missing folder is never
        // taken for one whose files were all deleted.
        mkdirSync(path.join(folder, '.stfolder'), { recursive: true });
        return { id, folder };
      });
      writeFileSync(
        file,
        configure(readFileSync(file, 'utf8'), {
          self: side.deviceId,
          other: other.deviceId,
          listenPort: side.listenPort,
          otherPort: other.listenPort,
          guiPort: side.guiPort,
          folders: shared,
        }),
      );
      let log = '';
      const child = spawn(SYNCTHING, ['serve', `--home=${side.home}`, '--no-browser', '--no-restart', '--no-upgrade'], {
        env: side.env,
        detached: true,
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      child.stdout.on('data', (chunk) => (log = (log + chunk).slice(-20000)));
      child.stderr.on('data', (chunk) => (log = (log + chunk).slice(-20000)));
      children.push(child);
      side.gui = `http://127.0.0.1:${side.guiPort}`;
      side.log = () => log;
      side.pid = child.pid;
      // The monitor and the syncthing it runs.
      side.pids = async () => {
        const { stdout } = await run('pgrep', ['-P', String(child.pid)]).catch(() => ({ stdout: '' }));
        return [child.pid, ...stdout.split('\n').filter(Boolean).map(Number)];
      };
    }
  } catch (error) {
    await stop();
    throw error;
  }
  const rest = async (side, address) => {
    const response = await fetch(`${side.gui}${address}`, { headers: { 'X-API-Key': side.apiKey } });
    if (!response.ok) throw new Error(`${address}: ${response.status}`);
    return response.json();
  };
  return {
    a: sides.a,
    b: sides.b,
    rest,
    /**
     * Waits until each instance is connected to the other. On a loaded machine a first meeting
     * can miss Syncthing's 20 s hello deadline; it dials again after a back-off, so allow for
     * a second and third try.
     */
    async waitConnected({ timeoutMs = 120000 } = {}) {
      await waitFor(
        async () => {
          const [a, b] = await Promise.all([rest(sides.a, '/rest/system/connections'), rest(sides.b, '/rest/system/connections')]);
          return a.connections[sides.b.deviceId]?.connected && b.connections[sides.a.deviceId]?.connected;
        },
        { timeoutMs, what: () => `the Syncthing instances to connect\n${sides.a.log().slice(-2000)}\n${sides.b.log().slice(-2000)}` },
      );
    },
    stop,
  };
}
