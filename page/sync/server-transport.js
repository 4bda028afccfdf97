// A sync space in a WebDAV collection as a transport, with the same calls as the folder one (list,
// read, writeOwn, watch) plus the collection's creation and the server's account. It speaks
// through a request backend handed in by the edition — the desktop host's requests, or the page's
// own fetch — which answers { status, etag, body } or throws a SyncProblem when no answer came;
// the answer's status is told here, the same way for both.
import { parseListing, targetOfTemporary } from './dav-listing.js';
import { deviceIdOfName, randomHexId } from './space-names.js';
import { SyncProblem } from './sync-problems.js';

export const MAX_FILE_BYTES = 64 * 1024 * 1024;
export const MAX_LISTING_BYTES = 4 * 1024 * 1024;

// The problem an HTTP status stands for, or null when the request did what it asked. A redirect
// is never followed (status 0 is how a browser shows one it did not follow).
export function codeOfStatus(status, method) {
  if (method === 'PROPFIND' && status === 207) return null;
  if (method !== 'PROPFIND' && status >= 200 && status < 300) return null;
  if (status === 0 || (status >= 300 && status < 400)) return 'redirect';
  if (status === 401 || status === 403) return 'unauthorized';
  if (status === 404 || status === 410) return 'not-found';
  if (status === 409) return method === 'MKCOL' ? 'no-parent' : 'not-found';
  if (status === 413) return 'too-large';
  if (status === 507) return 'quota';
  if (status >= 500) return 'server-error';
  return 'io';
}

// request({ method, name, destination?, body? }) → { status, etag, body: Uint8Array }; account:
// { server() → { url, user } | null, setServer({ url, user, password }) → { url, user }, forget() }.
export function serverTransport(request, account, { doc = globalThis.document, win = globalThis.window, random = globalThis.crypto } = {}) {
  let stale = [];
  const ask = async (method, name = null, extra = {}) => {
    const answer = await request({ method, name, ...extra });
    const code = codeOfStatus(answer.status, method);
    if (code) throw new SyncProblem(code, name);
    return answer;
  };
  const list = async () => {
    const answer = await ask('PROPFIND');
    if (answer.body.length > MAX_LISTING_BYTES) throw new SyncProblem('too-large');
    const { entries, temporaries } = parseListing(new TextDecoder().decode(answer.body));
    // Only a device file's temporaries are surely this device's own: it alone writes that file.
    stale = temporaries.filter((name) => deviceIdOfName(targetOfTemporary(name)) !== null);
    return entries;
  };
  return {
    kind: 'server',
    list,
    read: async (name) => {
      const { body } = await ask('GET', name);
      if (body.length > MAX_FILE_BYTES) throw new SyncProblem('too-large', name);
      return body;
    },
    // Uploaded under a temporary name, then moved onto the real one: no reader sees half a file.
    // A temporary left by an upload of this file that was cut off is removed afterwards.
    async writeOwn(name, bytes) {
      if (bytes.length > MAX_FILE_BYTES) throw new SyncProblem('too-large', name);
      const temporary = `.${name}.up-${randomHexId(random).slice(0, 8)}`;
      await ask('PUT', temporary, { body: bytes });
      try {
        await ask('MOVE', temporary, { destination: name });
      } catch (error) {
        await ask('DELETE', temporary).catch(() => {});
        throw error;
      }
      for (const left of stale.filter((other) => targetOfTemporary(other) === name)) await ask('DELETE', left).catch(() => {});
      stale = stale.filter((other) => targetOfTemporary(other) !== name);
      return { size: bytes.length };
    },
    // A server tells no one of a change: besides the minute's check, a sync when the network is
    // back and when the page is shown again.
    watch(onChange) {
      const visible = () => doc?.visibilityState === 'visible' && onChange();
      win?.addEventListener('online', onChange);
      doc?.addEventListener('visibilitychange', visible);
      return () => {
        win?.removeEventListener('online', onChange);
        doc?.removeEventListener('visibilitychange', visible);
      };
    },
    // The space's collection, made when the server has none yet (its parent must exist).
    async makeCollection() {
      try {
        await list();
      } catch (error) {
        if (error?.code !== 'not-found') throw error;
        await ask('MKCOL');
      }
    },
    server: () => account.server(),
    setServer: (value) => account.setServer(value),
    forgetServer: () => account.forget(),
  };
}
