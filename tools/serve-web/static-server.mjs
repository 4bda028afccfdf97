// Serves a built web edition from a folder, under a base path, with the headers its "_headers"
// file names. Only GET and HEAD; nothing outside the folder; the headers file itself is not served.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { headersFor, parseHeadersFile } from './headers-file.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/manifest+json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.gif': 'image/gif',
};

export const HEADERS_FILE = '_headers';

// root: the folder; base: the path it is served under ("/" or "/a/b/"). Resolves to
// { url, port, close, setRoot } where url is the folder's address; setRoot swaps the folder served
// (a new deployment) and rereads its headers file.
export function serveWebFolder({ root, base = '/', host = '127.0.0.1', port = 0 }) {
  if (!base.startsWith('/') || !base.endsWith('/')) throw new Error(`base path must start and end with "/": ${base}`);
  let folder;
  let rules;
  const setRoot = (next) => {
    folder = path.resolve(next);
    const headersFile = path.join(folder, HEADERS_FILE);
    rules = existsSync(headersFile) ? parseHeadersFile(readFileSync(headersFile, 'utf8')) : [];
  };
  setRoot(root);

  const server = createServer(async (req, res) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { allow: 'GET, HEAD' }).end();
      return;
    }
    if (pathname === base.slice(0, -1) && base !== '/') {
      res.writeHead(301, { location: base }).end();
      return;
    }
    if (!pathname.startsWith(base)) return notFound(res);
    const urlPath = '/' + pathname.slice(base.length);
    const relative = urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath;
    const file = path.resolve(folder, '.' + relative);
    if (!file.startsWith(folder + path.sep) || path.basename(file) === HEADERS_FILE) return notFound(res);
    try {
      if (!(await stat(file).catch(() => null))?.isFile()) {
        // A page opened at an address inside the folder that names no file is sent to the app,
        // as its offline worker does once installed: the document's addresses are relative.
        if (isNavigation(req)) {
          res.writeHead(302, { location: base, ...headersFor(rules, '/') }).end();
          return;
        }
        return notFound(res);
      }
      const body = await readFile(file);
      const etag = `"${createHash('sha1').update(body).digest('base64url')}"`;
      const headers = {
        'content-type': TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
        etag,
        ...headersFor(rules, urlPath),
      };
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      res.writeHead(200, { ...headers, 'content-length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      notFound(res);
    }
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const actual = server.address().port;
      resolve({
        url: `http://${host}:${actual}${base}`,
        port: actual,
        setRoot,
        close: () => new Promise((done) => {
          server.close(() => done());
          server.closeAllConnections();
        }),
      });
    });
  });
}

// What a browser sends when it opens a page, not when a page fetches a file.
function isNavigation(req) {
  const mode = req.headers['sec-fetch-mode'];
  if (mode !== undefined) return mode === 'navigate';
  return /\btext\/html\b/.test(req.headers.accept ?? '');
}

function notFound(res) {
  res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' }).end('not found');
}
