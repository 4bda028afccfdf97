// Bundles the page into dist/ at the served paths: one module script, one style sheet, the
// document, and the static files (icons, favicon, manifest) copied as they are. The script gets
// the app's version as the constant __BUILT_IN_VERSION__.
import { build } from 'esbuild';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { appVersion } from './app-version.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const page = path.join(root, 'page');
const dist = path.join(root, 'dist');

export const SERVED = {
  script: 'assets/index-DTTNLItR.js',
  styles: 'assets/index-RNG5HH_t.css',
};

// Build settings compiled into the page script. The update service's address (scheme, host, port)
// comes from QINGRIBU_UPDATE_SERVICE_URL, the web edition's address (for the sync join link) from
// QINGRIBU_WEB_EDITION_URL; without them the page uses its own defaults.
function pageDefines(version) {
  const define = { __BUILT_IN_VERSION__: JSON.stringify(version) };
  const updateService = process.env.QINGRIBU_UPDATE_SERVICE_URL;
  if (updateService) define.__UPDATE_SERVICE_URL__ = JSON.stringify(updateService);
  const webEdition = process.env.QINGRIBU_WEB_EDITION_URL;
  if (webEdition) define.__WEB_EDITION_URL__ = JSON.stringify(webEdition);
  return define;
}

// out: the folder to write (dist/ by default); version: the app's unless another is given (the web
// edition's tests build a second version).
export async function bundlePage({ minify = true, out = dist, version = appVersion() } = {}) {
  rmSync(out, { recursive: true, force: true });
  mkdirSync(path.join(out, 'assets'), { recursive: true });
  const common = { bundle: true, minify, legalComments: 'none', logLevel: 'warning', charset: 'utf8' };
  await build({
    ...common,
    entryPoints: [path.join(page, 'main.js')],
    outfile: path.join(out, SERVED.script),
    format: 'esm',
    target: 'es2022',
    define: pageDefines(version),
  });
  await build({
    ...common,
    entryPoints: [path.join(page, 'styles', 'index.css')],
    outfile: path.join(out, SERVED.styles),
  });
  cpSync(path.join(page, 'index.html'), path.join(out, 'index.html'));
  for (const [from, to] of [['assets', 'assets'], ['public', '.']]) {
    const source = path.join(page, from);
    if (existsSync(source)) cpSync(source, path.join(out, to), { recursive: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  await bundlePage({ minify: !process.argv.includes('--no-minify') });
}
