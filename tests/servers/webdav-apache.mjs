// A real WebDAV server for tests: Debian's Apache (mod_dav, mod_dav_fs, basic authentication)
// from a configuration of its own in a temporary folder, on 127.0.0.1 and a free port, never
// touching /etc/apache2. Optionally with CORS headers for one origin (the web edition's) and
// over TLS with a certificate from a throwaway certificate authority made here with openssl.
//
// As root (here and in CI) the workers run as www-data, so the data and lock folders are given
// to www-data; as anyone else Apache keeps the caller's user, no User/Group is configured and the
// folders stay the caller's.
import { execFile, spawn } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { freePort } from '../e2e/helpers/webdriver.mjs';

const run = promisify(execFile);
const APACHE = '/usr/sbin/apache2';
const HTPASSWD = '/usr/bin/htpasswd';
const MODULES = '/usr/lib/apache2/modules';
const COLLECTION = '/dav/';

const asRoot = process.getuid?.() === 0;

// The temporary folder, unless www-data could not pass through it (a private TMPDIR): then /tmp.
function reachableTemp() {
  const base = process.env.TMPDIR || tmpdir();
  if (!asRoot) return base;
  for (let dir = path.resolve(base); ; dir = path.dirname(dir)) {
    if ((statSync(dir).mode & 0o001) === 0) return '/tmp';
    if (dir === path.dirname(dir)) return base;
  }
}

function wwwData() {
  const line = readFileSync('/etc/passwd', 'utf8').split('\n').find((l) => l.startsWith('www-data:'));
  if (!line) throw new Error('webdav-apache: no www-data user (is apache2 installed? scripts/install-deps.sh)');
  const [, , uid, gid] = line.split(':');
  return { uid: Number(uid), gid: Number(gid) };
}

async function addUsers(file, users) {
  const entries = Object.entries(users);
  if (!entries.length) throw new Error('webdav-apache: at least one user is needed');
  for (const [index, [name, password]] of entries.entries()) {
    // The password goes in on stdin, so it never shows in a process list.
    await new Promise((resolve, reject) => {
      const child = execFile(HTPASSWD, [...(index === 0 ? ['-c'] : []), '-i', '-B', '-C', '5', file, name], (error) =>
        error ? reject(new Error(`htpasswd for ${name}: ${error.message}`)) : resolve());
      child.stdin.end(password);
    });
  }
}

// A CA and a server certificate it signs (for 127.0.0.1 and localhost), or with `selfSigned` a
// certificate that signs itself, so no trust store and no CA file of a test accepts it.
async function makeCertificates(dir, { selfSigned }) {
  const file = (name) => path.join(dir, name);
  const subjectAltName = 'subjectAltName=IP:127.0.0.1,DNS:localhost';
  if (selfSigned) {
    await run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=127.0.0.1',
      '-addext', subjectAltName, '-keyout', file('server.key'), '-out', file('server.crt')]);
    return { certFile: file('server.crt'), keyFile: file('server.key'), caFile: null };
  }
  await run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=qingribu test CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
    '-keyout', file('ca.key'), '-out', file('ca.crt')]);
  await run('openssl', ['req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1',
    '-keyout', file('server.key'), '-out', file('server.csr')]);
  writeFileSync(file('server.ext'), `${subjectAltName}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`);
  await run('openssl', ['x509', '-req', '-in', file('server.csr'), '-CA', file('ca.crt'), '-CAkey', file('ca.key'),
    '-CAcreateserial', '-days', '2', '-extfile', file('server.ext'), '-out', file('server.crt')]);
  return { certFile: file('server.crt'), keyFile: file('server.key'), caFile: file('ca.crt') };
}

function config({ root, port, dataDir, lockDir, htpasswd, cors, tls }) {
  const quote = (text) => `"${text.replace(/["\\]/g, '\\$&')}"`;
  const modules = ['mpm_event', 'authz_core', 'authn_core', 'authn_file', 'authz_user', 'auth_basic', 'alias', 'dav', 'dav_fs',
    'headers', ...(tls ? ['socache_shmcb', 'ssl'] : [])];
  const lines = [
    `ServerRoot ${quote(root)}`,
    `DefaultRuntimeDir ${quote(path.join(root, 'run'))}`,
    `PidFile ${quote(path.join(root, 'run', 'apache2.pid'))}`,
    `ErrorLog ${quote(path.join(root, 'error.log'))}`,
    'LogLevel warn',
    `Listen 127.0.0.1:${port}`,
    'ServerName 127.0.0.1',
    ...modules.map((name) => `LoadModule ${name}_module ${quote(`${MODULES}/mod_${name}.so`)}`),
    ...(asRoot ? ['User www-data', 'Group www-data'] : []),
    // Small: a test server sees a handful of clients.
    'StartServers 1', 'ServerLimit 2', 'ThreadsPerChild 16', 'MaxRequestWorkers 32', 'MinSpareThreads 4', 'MaxSpareThreads 32',
    'Timeout 120', 'KeepAlive On',
    `LogFormat "%h %m %U %>s" brief`,
    `CustomLog ${quote(path.join(root, 'access.log'))} brief`,
    `DAVLockDB ${quote(path.join(lockDir, 'lockdb'))}`,
    ...(tls
      ? ['SSLEngine on', `SSLCertificateFile ${quote(tls.certFile)}`, `SSLCertificateKeyFile ${quote(tls.keyFile)}`,
        `SSLSessionCache ${quote(`shmcb:${path.join(root, 'run', 'ssl_cache')}(512000)`)}`]
      : []),
    '<Directory />', '  AllowOverride None', '  Require all denied', '</Directory>',
    `Alias ${COLLECTION} ${quote(`${dataDir}/`)}`,
    `<Directory ${quote(dataDir)}>`,
    '  DAV On',
    '  Options None',
    '  AuthType Basic',
    '  AuthName "qingribu test"',
    '  AuthBasicProvider file',
    `  AuthUserFile ${quote(htpasswd)}`,
    // A browser's CORS preflight carries no credentials; it must be answered without them.
    '  <RequireAny>',
    '    Require method OPTIONS',
    '    Require valid-user',
    '  </RequireAny>',
    ...(cors
      ? [
        // "always": errors (401, 404, 507…) carry them too, or the page could not read the status.
        `  Header always set Access-Control-Allow-Origin ${quote(cors)}`,
        '  Header always set Access-Control-Allow-Headers "Authorization, Depth, Destination, Overwrite, Content-Type"',
        '  Header always set Access-Control-Allow-Methods "PROPFIND, MKCOL, MOVE, PUT, GET, DELETE, OPTIONS"',
        '  Header always set Access-Control-Expose-Headers "ETag"',
        '  Header always set Access-Control-Max-Age "600"',
        '  Header always merge Vary "Origin"',
      ]
      : []),
    '</Directory>',
  ];
  return `${lines.join('\n')}\n`;
}

function untilListening(port, child, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  return new Promise((resolve, reject) => {
    const attempt = () => {
      if (child.exitCode !== null || child.signalCode !== null) {
        return reject(new Error(`apache2 ended (${child.exitCode ?? child.signalCode}) before listening`));
      }
      const socket = createConnection({ host: '127.0.0.1', port });
      socket.once('connect', () => {
        socket.destroy();
        resolve();
      });
      socket.once('error', () => {
        socket.destroy();
        if (Date.now() > end) return reject(new Error(`apache2 not listening on ${port} after ${timeoutMs} ms`));
        setTimeout(attempt, 50);
      });
    };
    attempt();
  });
}

/**
 * Starts Apache with WebDAV. `users`: {name: password}; `cors`: the one origin allowed to call it
 * from a page (null: no CORS headers); `https`: true for a certificate from a throwaway CA (its
 * PEM given back as caFile), 'self-signed' for one nobody trusts. Gives back {url (the collection,
 * ending '/'), origin, dataDir (the collection's folder on disk), caFile, errorLog(), accessLog(),
 * stop()}.
 */
export async function startWebdav({ https = false, cors = null, users = { mama: 'test-password' } } = {}) {
  const root = mkdtempSync(path.join(reachableTemp(), 'qingribu-webdav.'));
  // Workers run as www-data: they must reach the data, lock and password files inside.
  chmodSync(root, 0o755);
  const dataDir = path.join(root, 'data');
  const lockDir = path.join(root, 'lock');
  for (const dir of [dataDir, lockDir, path.join(root, 'run'), path.join(root, 'tls')]) mkdirSync(dir);
  if (asRoot) {
    const { uid, gid } = wwwData();
    chownSync(dataDir, uid, gid);
    chownSync(lockDir, uid, gid);
  }
  const htpasswd = path.join(root, 'htpasswd');
  let child;
  const errorLogFile = path.join(root, 'error.log');
  const readLog = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : '');
  const stop = async () => {
    if (child && child.exitCode === null && child.signalCode === null) {
      await new Promise((resolve) => {
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        child.once('exit', () => {
          clearTimeout(timer);
          resolve();
        });
        child.kill('SIGTERM');
      });
    }
    rmSync(root, { recursive: true, force: true });
  };
  try {
    await addUsers(htpasswd, users);
    chmodSync(htpasswd, 0o644);
    const tls = https ? await makeCertificates(path.join(root, 'tls'), { selfSigned: https === 'self-signed' }) : null;
    if (tls) chmodSync(tls.keyFile, 0o644);
    // A port free a moment ago may be taken before Apache binds it: then another one.
    let stderr = '';
    for (let attempt = 0; ; attempt += 1) {
      const port = await freePort();
      const conf = path.join(root, 'apache2.conf');
      writeFileSync(conf, config({ root, port, dataDir, lockDir, htpasswd, cors, tls }));
      stderr = '';
      child = spawn(APACHE, ['-f', conf, '-D', 'FOREGROUND'], { stdio: ['ignore', 'ignore', 'pipe'] });
      child.stderr.on('data', (chunk) => (stderr += chunk));
      try {
        await untilListening(port, child);
        const origin = `${tls ? 'https' : 'http'}://127.0.0.1:${port}`;
        return {
          url: `${origin}${COLLECTION}`,
          origin,
          port,
          dataDir,
          caFile: tls?.caFile ?? null,
          certFile: tls?.certFile ?? null,
          errorLog: () => readLog(errorLogFile),
          accessLog: () => readLog(path.join(root, 'access.log')),
          stop,
        };
      } catch (error) {
        const log = readLog(errorLogFile);
        const taken = /could not bind|Address already in use/.test(stderr + log);
        if (child.exitCode === null) child.kill('SIGKILL');
        if (!taken || attempt >= 4) {
          throw new Error(`${error.message}\n--- apache2 stderr:\n${stderr}\n--- error log:\n${log}`);
        }
        await new Promise((resolve) => child.exitCode !== null || child.signalCode !== null ? resolve() : child.once('exit', resolve));
      }
    }
  } catch (error) {
    await stop();
    throw error;
  }
}
