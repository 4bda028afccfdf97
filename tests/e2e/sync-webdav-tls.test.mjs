// The desktop window on a WebDAV server over TLS (a real Apache on loopback): a certificate from
// the family's own certificate authority, named in the desktop settings (syncServerCaFile), is
// trusted and the space is made; a certificate nobody vouches for is refused, with the card saying
// why, and nothing is written to that server.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchSecondInstance } from './helpers/second-instance.mjs';
import { waitFor } from './helpers/session.mjs';
import { desktopDevice, errorText, serverFiles, setUpServerSync, untilDevices } from './helpers/dav-sync.mjs';
import { startWebdav } from '../servers/webdav-apache.mjs';
import { causeText } from '../../page/sync/sync-problems.js';

const USER = 'papa';
const PASSWORD = 'tls-口令-Zx81';

describe('the desktop window on a WebDAV server over TLS', () => {
  let trusted;
  let untrusted;
  let app;
  before(async () => {
    [trusted, untrusted] = await Promise.all([
      startWebdav({ https: true, users: { [USER]: PASSWORD } }),
      startWebdav({ https: 'self-signed', users: { [USER]: PASSWORD } }),
    ]);
    app = await launchSecondInstance({ profile: { name: '小明' } });
    // The host reads its settings at start: the CA file goes in, then the app starts again.
    const settings = path.join(app.folders.config, 'com.qingribu.app', 'desktop.ini');
    mkdirSync(path.dirname(settings), { recursive: true });
    const kept = existsSync(settings) ? readFileSync(settings, 'utf8') : '';
    writeFileSync(settings, `${kept}\n[Sync]\nsyncServerCaFile=${trusted.caFile}\n`);
    await app.restart();
  });
  after(async () => {
    await app?.close();
    await Promise.all([trusted?.stop(), untrusted?.stop()]);
  });

  test('a server whose certificate is not trusted is refused, and told so', async () => {
    const device = desktopDevice(app.driver);
    await setUpServerSync(device, { mode: 'create', url: `${untrusted.url}space/`, user: USER, password: PASSWORD, name: '小明的电脑' });
    await waitFor(async () => (await errorText(device)).includes(causeText('tls')), {
      timeoutMs: 60000,
      what: 'the card to name the certificate',
    });
    assert.deepEqual(serverFiles(untrusted.dataDir, 'space'), {});
    assert.doesNotMatch(untrusted.accessLog(), /MKCOL|PUT/);
  });

  test('a server with a certificate of the CA named in the settings is trusted: the space is made there', async () => {
    const device = desktopDevice(app.driver);
    await setUpServerSync(device, { mode: 'create', url: `${trusted.url}space/`, user: USER, password: PASSWORD, name: '小明的电脑' });
    await untilDevices(device, 1);
    assert.equal(await errorText(device), '');
    assert.deepEqual(Object.keys(serverFiles(trusted.dataDir, 'space')).length, 2);
  });
});
