// Which addresses may hold a sync space on a server, and which may be the web edition's: https
// only, plain http only on this machine's loopback (nothing leaves it unencrypted), no user name
// or password inside the address. The same rules as the desktop host's, so the card can tell a
// mistyped address before anything is sent.
import { SyncProblem } from './sync-problems.js';

const LOOPBACK = new Set(['127.0.0.1', '[::1]', 'localhost']);

function checkedUrl(text, code) {
  let url;
  try {
    url = new URL(String(text ?? '').trim());
  } catch {
    throw new SyncProblem(code);
  }
  const secure = url.protocol === 'https:' || (url.protocol === 'http:' && LOOPBACK.has(url.hostname));
  if (!secure || url.username !== '' || url.password !== '') throw new SyncProblem(code);
  return url;
}

// The space's collection, ending in "/"; a query or a fragment is refused.
export function normaliseServerAddress(text) {
  const raw = String(text ?? '').trim();
  const url = checkedUrl(raw, 'bad-address');
  if (url.search !== '' || url.hash !== '' || /[?#]/.test(raw)) throw new SyncProblem('bad-address');
  if (!url.pathname.endsWith('/')) url.pathname += '/';
  return url.href;
}

// Where a copy of the web edition lives; a fragment is dropped (the join link brings its own).
export function normaliseWebEditionAddress(text) {
  const url = checkedUrl(text, 'bad-web-address');
  url.hash = '';
  return url.href;
}

// A user name for Basic authentication: not empty, no colon (it would end the name), no control
// character.
export function checkServerUser(text) {
  const user = String(text ?? '').trim();
  // eslint-disable-next-line no-control-regex
  if (user === '' || user.includes(':') || /[\u0000-\u001f\u007f]/.test(user) || new TextEncoder().encode(user).length > 256) {
    throw new SyncProblem('bad-user');
  }
  return user;
}

export function checkServerPassword(text) {
  const password = String(text ?? '');
  // eslint-disable-next-line no-control-regex
  if (password === '' || /[\u0000-\u001f\u007f]/.test(password) || new TextEncoder().encode(password).length > 1024) {
    throw new SyncProblem('bad-password');
  }
  return password;
}
