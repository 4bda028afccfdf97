// A WebDAV collection in memory, answering requests as the sync client makes them ({ method,
// name, destination, body } → { status, etag, body }), with the statuses a real server gives:
// 207 listings with ETags, 201/204 for writes, 404 for a missing space, 409 when the parent is
// missing, 401 for a wrong password. A stand-in for the desktop host's requests in node tests
// (the real host and the real Apache are driven by the end-to-end tests). `fault(request)` may
// answer instead, or throw a SyncProblem as a backend does when no answer came.
import { fromBase64, toBase64 } from '../../../page/sync/bytes.js';

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');

export function memoryDav({ path = '/dav/qingribu/', exists = true, parent = true, users = { mama: 'app-密码-1' } } = {}) {
  const dav = { files: new Map(), exists, parent, users, login: null, log: [], fault: null };
  let version = 0;
  const put = (name, bytes) => dav.files.set(name, { bytes: bytes.slice(), etag: `"e${(version += 1)}"`, mtimeMs: 1798761600000 + version * 1000 });
  dav.put = put;
  const answer = (status, body = new Uint8Array(0), etag = null) => ({ status, etag, body });
  dav.listing = () => {
    const responses = [`<d:response><d:href>${path}</d:href><d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>`];
    for (const [name, file] of dav.files) {
      responses.push(
        `<d:response><d:href>${path}${escape(encodeURIComponent(name))}</d:href><d:propstat><d:prop><d:getetag>${file.etag}</d:getetag><d:getcontentlength>${file.bytes.length}</d:getcontentlength><d:getlastmodified>${new Date(file.mtimeMs).toUTCString()}</d:getlastmodified><d:resourcetype/></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>`,
      );
    }
    return `<?xml version="1.0" encoding="utf-8"?>\n<d:multistatus xmlns:d="DAV:">${responses.join('')}</d:multistatus>`;
  };
  dav.request = async (request) => {
    dav.log.push(`${request.method} ${request.name ?? ''}${request.destination ? ` → ${request.destination}` : ''}`);
    const faulted = dav.fault?.(request);
    if (faulted) return faulted;
    const { method, name, destination, body } = request;
    if (dav.login && dav.users[dav.login.user] !== dav.login.password) return answer(401);
    if (method === 'MKCOL') {
      if (dav.exists) return answer(405);
      if (!dav.parent) return answer(409);
      dav.exists = true;
      return answer(201);
    }
    if (!dav.exists) return answer(method === 'PUT' || method === 'MOVE' ? 409 : 404);
    if (method === 'PROPFIND') return answer(207, new TextEncoder().encode(dav.listing()));
    const file = dav.files.get(name);
    if (method === 'GET') return file ? answer(200, file.bytes.slice(), file.etag) : answer(404);
    if (method === 'PUT') {
      const existed = dav.files.has(name);
      put(name, body);
      return answer(existed ? 204 : 201);
    }
    if (method === 'DELETE') return dav.files.delete(name) ? answer(204) : answer(404);
    if (method === 'MOVE') {
      if (!file) return answer(404);
      const existed = dav.files.has(destination);
      dav.files.delete(name);
      dav.files.set(destination, file);
      return answer(existed ? 204 : 201);
    }
    return answer(405);
  };
  return dav;
}

// The desktop host's server commands over a memory collection: it keeps the address and the user,
// checks the password on every request, and carries bodies as base64.
export function hostServerCommands(dav) {
  const host = { url: null, user: null, password: null };
  dav.login = null;
  const commands = {
    server: () => ({ url: host.url, user: host.user }),
    set_server: (args) => {
      if (args.url === null) {
        Object.assign(host, { url: null, user: null, password: null });
        dav.login = null;
        return { url: null, user: null };
      }
      Object.assign(host, args);
      dav.login = { user: args.user, password: args.password };
      return { url: args.url, user: args.user };
    },
    dav: async (args) => {
      if (!host.url) throw 'plugin:sync|dav: no-server: none set';
      const reply = await dav.request({ ...args, body: args.body === undefined ? undefined : fromBase64(args.body) });
      return { status: reply.status, etag: reply.etag, body: toBase64(reply.body) };
    },
  };
  return { host, commands };
}
