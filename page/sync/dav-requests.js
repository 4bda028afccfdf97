// The two ways a WebDAV request is made, one per edition, both answering { status, etag, body }
// and throwing a SyncProblem when no answer came. The desktop host makes its requests itself (it
// keeps the address and the password); the web edition makes them with fetch, never following a
// redirect, with time and size limits of its own.
import { fromBase64, toBase64 } from './bytes.js';
import { readCappedBody } from '../foundation/capped-body.js';
import { PROPFIND_BODY } from './dav-listing.js';
import { MAX_FILE_BYTES, MAX_LISTING_BYTES } from './server-transport.js';
import { SyncProblem, asProblem } from './sync-problems.js';

export function hostDavRequest(invoke) {
  return async ({ method, name, destination, body }) => {
    const args = { method, name };
    if (destination !== undefined) args.destination = destination;
    if (body !== undefined) args.body = toBase64(body);
    let answer;
    try {
      answer = await invoke('plugin:sync|dav', args);
    } catch (error) {
      throw asProblem(error, name);
    }
    return { status: answer?.status ?? 0, etag: answer?.etag ?? null, body: answer?.body ? fromBase64(answer.body) : new Uint8Array(0) };
  };
}

const WHOLE_REQUEST_MS = 60000;
// Nothing received for this long while an answer comes in is a stall.
const STALL_MS = 20000;

function basic(user, password) {
  const bytes = new TextEncoder().encode(`${user}:${password}`);
  return `Basic ${btoa(String.fromCharCode(...bytes))}`;
}

// The answer's body, read up to a limit.
async function readBody(response, limit, restartStall) {
  const length = Number(response.headers.get('Content-Length'));
  if (Number.isFinite(length) && length > limit) throw new SyncProblem('too-large');
  const body = await readCappedBody(response, limit, restartStall);
  if (!body) throw new SyncProblem('too-large');
  return body;
}

const LIMITS = { wholeMs: WHOLE_REQUEST_MS, stallMs: STALL_MS, fileBytes: MAX_FILE_BYTES, listingBytes: MAX_LISTING_BYTES };

// credentials() → { url, user, password } | null (the space's address and its account).
export function fetchDavRequest(credentials, { fetch = (...args) => globalThis.fetch(...args), timers = globalThis, limits: given = {} } = {}) {
  const limits = { ...LIMITS, ...given };
  return async ({ method, name, destination, body }) => {
    const account = await credentials();
    if (!account) throw new SyncProblem('no-server', name);
    const url = name === null || name === undefined ? account.url : account.url + encodeURIComponent(name);
    const headers = { Authorization: basic(account.user, account.password) };
    let sent = body;
    if (method === 'PROPFIND') {
      headers.Depth = '1';
      headers['Content-Type'] = 'application/xml; charset=utf-8';
      sent = new TextEncoder().encode(PROPFIND_BODY);
    }
    if (method === 'PUT') headers['Content-Type'] = 'application/octet-stream';
    if (method === 'MOVE') {
      headers.Destination = account.url + encodeURIComponent(destination);
      headers.Overwrite = 'T';
    }
    const controller = new AbortController();
    let why = null;
    const abort = (cause) => {
      why ??= cause;
      controller.abort();
    };
    const whole = timers.setTimeout(() => abort('timeout'), limits.wholeMs);
    let stall = null;
    const restartStall = () => {
      timers.clearTimeout(stall);
      stall = timers.setTimeout(() => abort('timeout'), limits.stallMs);
    };
    try {
      const response = await fetch(url, {
        method,
        headers,
        body: sent,
        redirect: 'manual',
        credentials: 'omit',
        cache: 'no-store',
        signal: controller.signal,
      });
      if (response.type === 'opaqueredirect') return { status: 0, etag: null, body: new Uint8Array(0) };
      const etag = response.headers.get('ETag');
      // Only a listing's and a file's answers are news; another's body is left unread.
      if (method !== 'PROPFIND' && method !== 'GET') {
        await response.body?.cancel().catch(() => {});
        return { status: response.status, etag, body: new Uint8Array(0) };
      }
      restartStall();
      const answer = await readBody(response, method === 'PROPFIND' ? limits.listingBytes : limits.fileBytes, restartStall);
      return { status: response.status, etag, body: answer };
    } catch (error) {
      if (error instanceof SyncProblem) throw new SyncProblem(error.code, name);
      // A refused connection, an unknown name, a certificate not trusted and a server that does
      // not allow this page's address all look alike to a page.
      throw new SyncProblem(why ?? 'offline', name);
    } finally {
      timers.clearTimeout(whole);
      timers.clearTimeout(stall);
      // An answer left unread (too large, or of no interest) lets go of its connection.
      controller.abort();
    }
  };
}
