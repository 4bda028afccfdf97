#!/usr/bin/env node
// The makers' update service: answers the app's update check from a releases file.
//
//   node tools/update-service/server.mjs --releases releases.json [--host 127.0.0.1] [--port 8787]
//        [--allow-origin app://qingribu]...
//
// POST /api/update/check with {"product", "platform", "currentVersion"} answers
// {"hasUpdate": true, "version", "changelog", "downloadUrl"} when the releases file holds a newer
// release of that product for that platform, else {"hasUpdate": false}. Errors are JSON objects
// {"error": text} with a 4xx/5xx status. The app calls from its own origin (app://qingribu), so the
// service answers CORS, preflight included, for exactly the allowed origins. No dependencies.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';

export const CHECK_PATH = '/api/update/check';
export const APP_ORIGIN = 'app://qingribu';
const MAX_BODY_BYTES = 16 * 1024;
const VERSION_PATTERN = /^\d+(\.\d+)*$/;

// "1.10.0" > "1.9.2"; missing parts count as 0. Both must match VERSION_PATTERN.
export function compareVersions(a, b) {
  const left = a.split('.').map(Number);
  const right = b.split('.').map(Number);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const difference = (left[i] ?? 0) - (right[i] ?? 0);
    if (difference !== 0) return Math.sign(difference);
  }
  return 0;
}

class RequestError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// The releases file: {"<product>": [{"version", "platforms"?, "changelog"?, "downloadUrl"}]}.
// A release without `platforms` is offered to every platform. Throws a clear message when malformed.
export function readReleases(file) {
  let releases;
  try {
    releases = JSON.parse(readFileSync(file, 'utf8'));
  } catch (error) {
    throw new Error(`releases file ${file}: ${error.message}`);
  }
  if (releases === null || typeof releases !== 'object' || Array.isArray(releases)) {
    throw new Error(`releases file ${file}: expected an object of products`);
  }
  for (const [product, list] of Object.entries(releases)) {
    if (!Array.isArray(list)) throw new Error(`releases file ${file}: "${product}" is not a list of releases`);
    list.forEach((release, index) => {
      const where = `releases file ${file}: ${product}[${index}]`;
      if (release === null || typeof release !== 'object') throw new Error(`${where} is not an object`);
      if (typeof release.version !== 'string' || !VERSION_PATTERN.test(release.version)) {
        throw new Error(`${where}: "version" must look like 1.2.0`);
      }
      if (typeof release.downloadUrl !== 'string' || !/^https?:\/\//.test(release.downloadUrl)) {
        throw new Error(`${where}: "downloadUrl" must be an http or https address`);
      }
      if (release.platforms !== undefined && !Array.isArray(release.platforms)) {
        throw new Error(`${where}: "platforms" must be a list`);
      }
    });
  }
  return releases;
}

// The answer to one check, from the releases and the request's members.
export function answerCheck(releases, request) {
  if (request === null || typeof request !== 'object' || Array.isArray(request)) {
    throw new RequestError(400, 'the body must be a JSON object');
  }
  const { product, platform, currentVersion } = request;
  if (typeof product !== 'string' || typeof platform !== 'string' || typeof currentVersion !== 'string') {
    throw new RequestError(400, '"product", "platform" and "currentVersion" must be texts');
  }
  if (!VERSION_PATTERN.test(currentVersion)) throw new RequestError(400, '"currentVersion" must look like 1.2.0');
  if (!Object.hasOwn(releases, product)) throw new RequestError(404, `unknown product "${product}"`);
  const newest = releases[product]
    .filter((release) => release.platforms === undefined || release.platforms.includes(platform))
    .reduce((best, release) => (best && compareVersions(best.version, release.version) >= 0 ? best : release), null);
  if (!newest || compareVersions(newest.version, currentVersion) <= 0) return { hasUpdate: false };
  const answer = { hasUpdate: true, version: newest.version, downloadUrl: newest.downloadUrl };
  if (typeof newest.changelog === 'string' && newest.changelog !== '') answer.changelog = newest.changelog;
  return answer;
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    // An oversized body is read to its end but not kept, so the refusal reaches the caller.
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size <= MAX_BODY_BYTES) chunks.push(chunk);
    });
    request.on('end', () => {
      if (size > MAX_BODY_BYTES) reject(new RequestError(413, 'the body is too large'));
      else resolve(Buffer.concat(chunks).toString('utf8'));
    });
    request.on('error', reject);
  });
}

/**
 * The service as an http.Server, not yet listening. `releasesFile` is read on every check, so a
 * maintainer can publish a release by editing it; `allowedOrigins` are the page origins that may
 * call from a browser engine (the app's own by default).
 */
export function createUpdateService({ releasesFile, allowedOrigins = [APP_ORIGIN] }) {
  readReleases(releasesFile); // a broken file stops the start, not the first check
  const allowed = new Set(allowedOrigins);
  return createServer(async (request, response) => {
    const origin = request.headers.origin;
    const headers = { 'Cache-Control': 'no-store', Vary: 'Origin' };
    if (origin !== undefined && allowed.has(origin)) headers['Access-Control-Allow-Origin'] = origin;
    const send = (status, body, extra = {}) => {
      const text = body === undefined ? '' : JSON.stringify(body);
      response.writeHead(status, {
        ...headers,
        ...extra,
        ...(text ? { 'Content-Type': 'application/json; charset=utf-8' } : {}),
      });
      response.end(text);
    };
    try {
      const { pathname } = new URL(request.url, 'http://service');
      if (pathname !== CHECK_PATH) throw new RequestError(404, 'not found');
      if (origin !== undefined && !allowed.has(origin)) throw new RequestError(403, `origin ${origin} is not allowed`);
      if (request.method === 'OPTIONS') {
        send(204, undefined, {
          'Access-Control-Allow-Methods': 'POST',
          'Access-Control-Allow-Headers': 'Content-Type',
          'Access-Control-Max-Age': '600',
        });
        return;
      }
      if (request.method !== 'POST') throw new RequestError(405, 'use POST');
      const text = await readBody(request);
      let body;
      try {
        body = JSON.parse(text);
      } catch {
        throw new RequestError(400, 'the body is not JSON');
      }
      send(200, answerCheck(readReleases(releasesFile), body));
    } catch (error) {
      const status = error instanceof RequestError ? error.status : 500;
      if (status === 500) console.error(`update service: ${error.message}`);
      send(status, { error: status === 500 ? 'internal error' : error.message }, status === 405 ? { Allow: 'POST, OPTIONS' } : {});
    }
  });
}

function parseArguments(argv) {
  const options = { host: '127.0.0.1', port: 8787, allowedOrigins: [] };
  for (let i = 0; i < argv.length; i += 1) {
    const value = argv[i + 1];
    switch (argv[i]) {
      case '--releases': options.releasesFile = value; i += 1; break;
      case '--host': options.host = value; i += 1; break;
      case '--port': options.port = Number(value); i += 1; break;
      case '--allow-origin': options.allowedOrigins.push(value); i += 1; break;
      default: throw new Error(`unknown argument ${argv[i]}`);
    }
  }
  if (!options.releasesFile) throw new Error('--releases FILE is required');
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('--port must be 0-65535');
  if (options.allowedOrigins.length === 0) options.allowedOrigins.push(APP_ORIGIN);
  return options;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  let options;
  let service;
  try {
    options = parseArguments(process.argv.slice(2));
    service = createUpdateService(options);
  } catch (error) {
    console.error(`update service: ${error.message}`);
    process.exit(2);
  }
  service.listen(options.port, options.host, () => {
    const { address, port } = service.address();
    console.log(`update service on http://${address}:${port}${CHECK_PATH} for ${options.allowedOrigins.join(', ')}`);
  });
}
