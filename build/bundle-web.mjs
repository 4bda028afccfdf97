// Builds the web edition into out/web/: the same page bundle as the desktop edition, its script and
// style sheet renamed after their content (so hosts may keep them long), the policy in the
// document, the manifest, the headers file, and the offline worker with the list of every file.
//
//   node build/bundle-web.mjs [--out DIR] [--version X.Y.Z]
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, renameSync, statSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { appVersion } from './app-version.mjs';
import { bundlePage, SERVED } from './bundle-page.mjs';
import { DOCUMENT_POLICY, headerRules, headersFileText } from './web-headers.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const WEB_OUT = path.join(root, 'out', 'web');
export const WORKER_FILE = 'sw.js';
export const HEADERS_FILE = '_headers';
const WORKER_SOURCE = path.join(root, 'page', 'web', 'service-worker.js');
const HASHED_ASSETS = '/assets/index-*';

const digest = (bytes, length) => createHash('sha256').update(bytes).digest('hex').slice(0, length);

// Every file under `dir` as a path relative to it with "/" separators, sorted.
export function listFiles(dir, prefix = '') {
  const files = [];
  for (const name of readdirSync(path.join(dir, prefix)).sort()) {
    const relative = prefix ? `${prefix}/${name}` : name;
    if (statSync(path.join(dir, relative)).isDirectory()) files.push(...listFiles(dir, relative));
    else files.push(relative);
  }
  return files;
}

// Renames a served file after its content; returns its new served path.
function renameAfterContent(out, served) {
  const bytes = readFileSync(path.join(out, served));
  const { dir, name, ext } = path.posix.parse(served);
  const base = name.replace(/-[^-]*$/, '');
  const hashed = `${dir}/${base}-${digest(bytes, 10)}${ext}`;
  renameSync(path.join(out, served), path.join(out, hashed));
  return hashed;
}

function replaceOnce(text, from, to) {
  if (!text.includes(from)) throw new Error(`index.html: "${from}" not found`);
  return text.replace(from, to);
}

// The document: renamed files, and the policy as the first thing after the character set.
function rewriteDocument(out, renamed) {
  const file = path.join(out, 'index.html');
  let html = readFileSync(file, 'utf8');
  for (const [from, to] of renamed) html = replaceOnce(html, `"./${from}"`, `"./${to}"`);
  html = replaceOnce(html, '<meta charset="UTF-8">',
    `<meta charset="UTF-8">\n  <meta http-equiv="Content-Security-Policy" content="${DOCUMENT_POLICY}">`);
  writeFileSync(file, html);
}

// Each file with a revision taken from its content; the build's version joins the app's version
// and a digest of all revisions, so any change of any file makes a new cache.
export function precacheList(out) {
  const files = listFiles(out).filter((f) => f !== WORKER_FILE && f !== HEADERS_FILE);
  return files.map((url) => ({ url, revision: digest(readFileSync(path.join(out, url)), 16) }));
}

export async function bundleWeb({ out = WEB_OUT, version = appVersion(), minify = true } = {}) {
  await bundlePage({ out, version, minify });
  const renamed = [SERVED.script, SERVED.styles].map((served) => [served, renameAfterContent(out, served)]);
  rewriteDocument(out, renamed);

  const files = precacheList(out);
  const buildVersion = `${version}+${digest(JSON.stringify(files), 8)}`;
  await build({
    entryPoints: [WORKER_SOURCE],
    outfile: path.join(out, WORKER_FILE),
    bundle: true,
    minify,
    format: 'iife',
    target: 'es2020',
    legalComments: 'none',
    logLevel: 'warning',
    define: {
      __PRECACHE_FILES__: JSON.stringify(files),
      __BUILD_VERSION__: JSON.stringify(buildVersion),
      'process.env.NODE_ENV': '"production"',
    },
  });
  writeFileSync(path.join(out, HEADERS_FILE), headersFileText(headerRules(HASHED_ASSETS)));
  return { out, buildVersion, files };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const option = (name) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : undefined;
  };
  const version = option('--version');
  if (version !== undefined && !/^\d+(\.\d+){0,3}$/.test(version)) {
    console.error(`bundle-web: --version wants numbers like 1.2.3, not '${version}'`);
    process.exit(2);
  }
  const { out, buildVersion, files } = await bundleWeb({ out: option('--out') ? path.resolve(option('--out')) : WEB_OUT, version });
  console.log(`web edition ${buildVersion}: ${files.length} files precached, in ${path.relative(process.cwd(), out) || '.'}`);
}
