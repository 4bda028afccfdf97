// The WebDAV client both editions share: listings as servers really write them (any prefix or
// none, encoded hrefs, absolute URLs, collections, foreign names, properties a server lacks), the
// status of each answer as a cause, and how a device file is written (to a temporary of its own,
// then moved onto its name, its own leftover temporaries cleared, nobody else's).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { parseListing } from '../../page/sync/dav-listing.js';
import { codeOfStatus, serverTransport, MAX_FILE_BYTES } from '../../page/sync/server-transport.js';
import { memoryDav } from './helpers/dav-fixtures.js';

installDom({ html: '<p></p>' });
const { DOMParser } = globalThis;
const DEVICE_A = 'a'.repeat(32);
const DEVICE_B = '0123456789abcdef'.repeat(2);

const response = (href, props, { prefix = 'd', status = 'HTTP/1.1 200 OK', missing = '' } = {}) => {
  const p = prefix ? `${prefix}:` : '';
  return `<${p}response><${p}href>${href}</${p}href><${p}propstat><${p}prop>${props(p)}</${p}prop><${p}status>${status}</${p}status></${p}propstat>${
    missing ? `<${p}propstat><${p}prop>${missing(p)}</${p}prop><${p}status>HTTP/1.1 404 Not Found</${p}status></${p}propstat>` : ''
  }</${p}response>`;
};
const file = (etag, size, when = 'Fri, 01 Jan 2027 08:00:00 GMT') => (p) =>
  `${etag === null ? '' : `<${p}getetag>${etag}</${p}getetag>`}<${p}getcontentlength>${size}</${p}getcontentlength><${p}getlastmodified>${when}</${p}getlastmodified><${p}resourcetype/>`;
const folder = (p) => `<${p}resourcetype><${p}collection/></${p}resourcetype>`;
const multistatus = (prefix, responses) =>
  prefix === null
    ? `<?xml version="1.0"?><multistatus xmlns="DAV:">${responses.join('')}</multistatus>`
    : `<?xml version="1.0"?><${prefix}:multistatus xmlns:${prefix}="DAV:">${responses.join('')}</${prefix}:multistatus>`;

test('a listing gives the space’s own files with their ETags, whatever the server’s way of writing it', () => {
  const rows = [
    {
      what: 'prefix d:, the collection itself, a foreign file, a sub-folder named like a device file',
      body: multistatus('d', [
        response('/dav/qingribu/', folder),
        response('/dav/qingribu/qingribu-space.json', file('"m1"', 420)),
        response(`/dav/qingribu/device-${DEVICE_A}.qsync`, file('"a1"', 9000)),
        response('/dav/qingribu/notes.txt', file('"n"', 3)),
        response(`/dav/qingribu/device-${DEVICE_B}.qsync/`, folder),
        response(`/dav/qingribu/device-${DEVICE_B}.qsync`, folder),
      ]),
      entries: [
        ['qingribu-space.json', 420, '"m1"'],
        [`device-${DEVICE_A}.qsync`, 9000, '"a1"'],
      ],
    },
    {
      what: 'prefix D:, absolute URLs, percent-encoded names, a weak ETag',
      body: multistatus('D', [
        response('https://cloud.example.org/remote.php/dav/files/%E5%A6%88%E5%A6%88/%E6%99%B4/', folder, { prefix: 'D' }),
        response(`https://cloud.example.org/remote.php/dav/files/%E5%A6%88%E5%A6%88/%E6%99%B4/%64evice-${DEVICE_B}%2Eqsync`, file('W/"b7"', 12), { prefix: 'D' }),
        response('https://cloud.example.org/remote.php/dav/files/%E5%A6%88%E5%A6%88/%E6%99%B4/qingribu-space%2ejson', file('"m"', 400), { prefix: 'D' }),
      ]),
      entries: [
        [`device-${DEVICE_B}.qsync`, 12, 'W/"b7"'],
        ['qingribu-space.json', 400, '"m"'],
      ],
    },
    {
      what: 'no prefix (a default namespace), an ETag the server has not, a name that does not decode',
      body: multistatus(null, [
        response('/s/', folder, { prefix: '' }),
        response(`/s/device-${DEVICE_A}.qsync`, file(null, 77), { prefix: '', missing: (p) => `<${p}getetag/>` }),
        response('/s/device-%ZZ.qsync', file('"x"', 1), { prefix: '' }),
      ]),
      entries: [[`device-${DEVICE_A}.qsync`, 77, null]],
    },
    {
      what: 'another namespace’s "response" is not DAV’s; a hostile name is never a device file',
      body: `<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:x="urn:other"><x:response><x:href>/s/qingribu-space.json</x:href></x:response>${response(
        `/s/..%2Fdevice-${DEVICE_A}.qsync`,
        file('"h"', 5),
      )}${response(`/s/device-${DEVICE_A.toUpperCase()}.qsync`, file('"u"', 5))}</d:multistatus>`,
      entries: [],
    },
  ];
  for (const { what, body, entries } of rows) {
    const listed = parseListing(body, DOMParser).entries.map(({ name, size, etag }) => [name, size, etag]);
    assert.deepEqual(listed, entries, what);
  }
  const [entry] = parseListing(rows[0].body, DOMParser).entries;
  assert.equal(entry.mtimeMs, Date.UTC(2027, 0, 1, 8, 0, 0));
});

test('upload temporaries are told apart from the space’s files; an answer that is no listing is refused', () => {
  const { entries, temporaries } = parseListing(
    multistatus('d', [
      response(`/s/.device-${DEVICE_A}.qsync.up-0a1b2c3d`, file('"t"', 10)),
      response('/s/.qingribu-space.json.up-ffffffff', file('"t2"', 10)),
      response(`/s/.device-${DEVICE_A}.qsync.up-nothex!!`, file('"t3"', 10)),
    ]),
    DOMParser,
  );
  assert.deepEqual(entries, []);
  assert.deepEqual(temporaries, [`.device-${DEVICE_A}.qsync.up-0a1b2c3d`, '.qingribu-space.json.up-ffffffff']);
  for (const body of ['<html><body>Login</body></html>', '<multistatus/>', 'not xml at all <']) {
    assert.throws(() => parseListing(body, DOMParser), { code: 'io' }, body);
  }
});

test('each status stands for its cause, the same in both editions', () => {
  const rows = [
    [207, 'PROPFIND', null],
    [200, 'PROPFIND', 'io'],
    [200, 'GET', null],
    [201, 'PUT', null],
    [204, 'MOVE', null],
    [201, 'MKCOL', null],
    [0, 'GET', 'redirect'],
    [301, 'PROPFIND', 'redirect'],
    [307, 'PUT', 'redirect'],
    [401, 'PROPFIND', 'unauthorized'],
    [403, 'PUT', 'unauthorized'],
    [404, 'PROPFIND', 'not-found'],
    [404, 'GET', 'not-found'],
    [409, 'MKCOL', 'no-parent'],
    [409, 'PUT', 'not-found'],
    [413, 'PUT', 'too-large'],
    [507, 'PUT', 'quota'],
    [500, 'PROPFIND', 'server-error'],
    [503, 'GET', 'server-error'],
    [423, 'MOVE', 'io'],
  ];
  for (const [status, method, code] of rows) assert.equal(codeOfStatus(status, method), code, `${method} ${status}`);
});

const account = { server: async () => null, setServer: async (value) => value, forget: async () => {} };
const listed = (dav) => [...dav.files.keys()].sort();

test('a device file is put under a temporary, then moved onto its name; the device’s own leftovers go, nobody else’s', async () => {
  const dav = memoryDav();
  const own = `device-${DEVICE_A}.qsync`;
  const leftover = `.device-${DEVICE_A}.qsync.up-00000001`;
  const others = [`.device-${DEVICE_B}.qsync.up-00000002`, '.qingribu-space.json.up-00000003'];
  for (const name of [leftover, ...others]) dav.put(name, new Uint8Array([1]));
  const transport = serverTransport(dav.request, account);
  await transport.list();
  const bytes = new TextEncoder().encode('sealed bytes');
  await transport.writeOwn(own, bytes);
  const [put, move] = dav.log.slice(1);
  assert.match(put, new RegExp(`^PUT \\.device-${DEVICE_A}\\.qsync\\.up-[0-9a-f]{8}$`));
  assert.equal(move, `${put.replace('PUT', 'MOVE')} → ${own}`);
  assert.deepEqual(listed(dav), [...others, own].sort());
  assert.deepEqual(dav.files.get(own).bytes, bytes);
  assert.deepEqual(await transport.read(own), bytes);
});

test('a move that fails takes its temporary away and tells why; the file on the server stays as it was', async () => {
  const dav = memoryDav();
  const own = `device-${DEVICE_A}.qsync`;
  dav.put(own, new Uint8Array([7, 7]));
  const transport = serverTransport(dav.request, account);
  for (const [status, code] of [[507, 'quota'], [401, 'unauthorized'], [302, 'redirect'], [502, 'server-error']]) {
    dav.fault = (request) => (request.method === 'MOVE' ? { status, etag: null, body: new Uint8Array(0) } : null);
    await assert.rejects(transport.writeOwn(own, new Uint8Array([1, 2, 3])), { code }, String(status));
    assert.deepEqual(listed(dav), [own], `${status}: no temporary left`);
    assert.deepEqual(dav.files.get(own).bytes, new Uint8Array([7, 7]));
  }
  dav.fault = null;
  await assert.rejects(transport.writeOwn(own, { length: MAX_FILE_BYTES + 1 }), { code: 'too-large' });
});

test('a new space’s collection is made when the server has none; a missing parent is told', async () => {
  const made = memoryDav({ exists: false });
  await serverTransport(made.request, account).makeCollection();
  assert.deepEqual(made.log, ['PROPFIND ', 'MKCOL ']);
  assert.equal(made.exists, true);
  const there = memoryDav();
  await serverTransport(there.request, account).makeCollection();
  assert.deepEqual(there.log, ['PROPFIND '], 'an existing collection is left as it is');
  const orphan = memoryDav({ exists: false, parent: false });
  await assert.rejects(serverTransport(orphan.request, account).makeCollection(), { code: 'no-parent' });
  await assert.rejects(serverTransport(orphan.request, account).list(), { code: 'not-found' });
});

test('with nothing changed anywhere a sync downloads and uploads nothing; a file is read again when its ETag changed', async () => {
  const { devicesInSpace } = await import('./helpers/sync-fixtures.js');
  const dav = memoryDav();
  const devices = await devicesInSpace(2, { qingribu_profile_v1: { name: '小明' } });
  for (const device of devices) device.session.transport = serverTransport(dav.request, account);
  const [home, phone] = devices;
  for (let round = 0; round < 2; round += 1) {
    for (const { session } of devices) assert.equal((await session.sync()).fatal, null);
  }
  dav.log.length = 0;
  for (const { session } of devices) await session.sync();
  assert.deepEqual(dav.log, ['PROPFIND ', 'PROPFIND '], 'only the listings');
  // Same size, same time, another ETag (a server's clock too coarse to tell): read again.
  const homeFile = `device-${home.session.deviceId}.qsync`;
  dav.files.get(homeFile).etag = '"rewritten"';
  dav.log.length = 0;
  await phone.session.sync();
  assert.deepEqual(dav.log.filter((line) => line.startsWith('GET')), [`GET ${homeFile}`]);
  home.records.change('profile', (profile) => ({ ...profile, name: '小红' }));
  await home.session.sync();
  dav.log.length = 0;
  await phone.session.sync();
  assert.deepEqual(dav.log.filter((line) => line.startsWith('GET')), [`GET ${homeFile}`]);
  assert.equal(phone.records.state.profile.name, '小红');
});
