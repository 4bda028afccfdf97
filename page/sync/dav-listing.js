// A WebDAV listing (the multistatus answer to PROPFIND, depth 1) as the space's entries. Elements
// are found by namespace, never by prefix (servers write "d:", "D:" or none); names are the last
// segment of each href, percent-decoded; only the manifest and device files that are not
// collections count, and this device's upload temporaries are told apart so they can be cleared.
import { MANIFEST_NAME, deviceIdOfName } from './space-names.js';
import { SyncProblem } from './sync-problems.js';

const DAV = 'DAV:';
const TEMPORARY = /^\.(.+)\.up-[0-9a-f]{8}$/;

// The PROPFIND body asking for what a listing needs.
export const PROPFIND_BODY =
  '<?xml version="1.0" encoding="utf-8"?>\n<d:propfind xmlns:d="DAV:"><d:prop><d:getetag/><d:getcontentlength/><d:getlastmodified/><d:resourcetype/></d:prop></d:propfind>';

const child = (node, name) => [...node.children].find((element) => element.namespaceURI === DAV && element.localName === name) ?? null;
const text = (node) => (node?.textContent ?? '').trim();

// The last path segment of an href, decoded; null for a collection's href (ending in "/") or one
// that does not decode.
function nameOf(href) {
  let path;
  try {
    path = new URL(href, 'http://listing.invalid/').pathname;
  } catch {
    return null;
  }
  if (path.endsWith('/')) return null;
  try {
    return decodeURIComponent(path.slice(path.lastIndexOf('/') + 1));
  } catch {
    return null;
  }
}

// The properties a response holds with status 200 (a server puts those it lacks in a 404 propstat).
function foundProps(response) {
  const props = [];
  for (const propstat of response.children) {
    if (propstat.namespaceURI !== DAV || propstat.localName !== 'propstat') continue;
    const status = text(child(propstat, 'status'));
    if (status !== '' && !/^HTTP\/\S+\s+2\d\d\b/.test(status)) continue;
    const prop = child(propstat, 'prop');
    if (prop) props.push(prop);
  }
  return (name) => {
    for (const prop of props) {
      const found = child(prop, name);
      if (found) return found;
    }
    return null;
  };
}

// { entries: [{ name, size, mtimeMs, etag }], temporaries: [name] }; an answer that is not a
// multistatus is an "io" problem.
export function parseListing(body, Parser = globalThis.DOMParser) {
  const doc = new Parser().parseFromString(body, 'application/xml');
  const root = doc.documentElement;
  if (!root || root.namespaceURI !== DAV || root.localName !== 'multistatus') throw new SyncProblem('io');
  const entries = [];
  const temporaries = [];
  const seen = new Set();
  for (const response of root.children) {
    if (response.namespaceURI !== DAV || response.localName !== 'response') continue;
    const name = nameOf(text(child(response, 'href')));
    if (name === null || seen.has(name)) continue;
    const prop = foundProps(response);
    if (prop('resourcetype') && child(prop('resourcetype'), 'collection')) continue;
    seen.add(name);
    if (TEMPORARY.test(name)) {
      temporaries.push(name);
      continue;
    }
    if (name !== MANIFEST_NAME && deviceIdOfName(name) === null) continue;
    const size = Number.parseInt(text(prop('getcontentlength')), 10);
    const mtimeMs = Date.parse(text(prop('getlastmodified')));
    const etag = text(prop('getetag'));
    entries.push({
      name,
      size: Number.isFinite(size) ? size : 0,
      mtimeMs: Number.isFinite(mtimeMs) ? mtimeMs : null,
      etag: etag === '' ? null : etag,
    });
  }
  return { entries, temporaries };
}

// The name a temporary is uploaded for, or null.
export function targetOfTemporary(name) {
  const match = TEMPORARY.exec(name);
  return match ? match[1] : null;
}
