// The link another device joins a space by: the web edition's address with a fragment naming the
// space's server address and its id. It never holds the passphrase, the password or the user name,
// and a fragment is never sent to any server.
import { isSpaceId } from './space-names.js';
import { normaliseServerAddress } from './server-address.js';

const MARK = '#join?';

export function joinLinkOf(webEdition, serverAddress, spaceId) {
  const base = String(webEdition).replace(/#.*$/, '');
  return `${base}${MARK}server=${encodeURIComponent(serverAddress)}&space=${spaceId}`;
}

// { server, spaceId } from a join link, or from its fragment alone; null when the text is none,
// or names no valid address and space.
export function parseJoinLink(text) {
  const value = String(text ?? '').trim();
  const at = value.indexOf(MARK);
  if (at < 0) return null;
  const params = new URLSearchParams(value.slice(at + MARK.length));
  const spaceId = params.get('space');
  if (!isSpaceId(spaceId)) return null;
  try {
    return { server: normaliseServerAddress(params.get('server')), spaceId };
  } catch {
    return null;
  }
}

// The join link the page was opened with, taken out of the address bar at once (it stays out of
// the history and of a bookmark). { server, spaceId }, { invalid: true }, or null for none.
export function takeJoinFragment(location = globalThis.location, history = globalThis.history) {
  if (!String(location?.hash ?? '').startsWith(MARK)) return null;
  const join = parseJoinLink(location.hash);
  history?.replaceState?.(history.state, '', `${location.pathname}${location.search}`);
  return join ?? { invalid: true };
}
