#!/usr/bin/env node
// Size of what the page costs to ship: the one module, the one style sheet and the document as
// built in dist/, raw and Brotli-compressed at quality 11 (gzip -9 alongside for comparison).
// The raw size of each file is its baseline: the ratio column is compressed / raw.
//
// Usage: node bench/bundle-size.bench.mjs   (after `npm run build:page`; warns when dist/ is older
//        than the page sources)
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { table } from './lib/report.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const dist = path.join(root, 'dist');
const FILES = ['assets/index-DTTNLItR.js', 'assets/index-RNG5HH_t.css', 'index.html'];

function newestMtime(dir) {
  let newest = 0;
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    newest = Math.max(newest, entry.isDirectory() ? newestMtime(full) : statSync(full).mtimeMs);
  }
  return newest;
}

function brotli(bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

function kib(bytes) {
  return (bytes / 1024).toFixed(1);
}


function main() {
  const sizes = FILES.map((file) => {
    const full = path.join(dist, file);
    let bytes;
    try {
      bytes = readFileSync(full);
    } catch {
      throw new Error(`${full} is missing: build the page first with npm run build:page`);
    }
    return { file, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length, brotli: brotli(bytes) };
  });
  const built = Math.min(...FILES.map((file) => statSync(path.join(dist, file)).mtimeMs));
  if (newestMtime(path.join(root, 'page')) > built) {
    console.warn('warning: page/ has changed since dist/ was built; run npm run build:page for current figures\n');
  }
  const total = sizes.reduce(
    (sum, s) => ({ file: 'total', raw: sum.raw + s.raw, gzip: sum.gzip + s.gzip, brotli: sum.brotli + s.brotli }),
    { raw: 0, gzip: 0, brotli: 0 },
  );
  const rows = [...sizes, total].map((s) => [
    s.file,
    s.raw,
    kib(s.raw),
    s.gzip,
    s.brotli,
    kib(s.brotli),
    (s.brotli / s.raw).toFixed(3),
  ]);
  console.log('Bundle size of dist/ in bytes (KiB); gzip level 9, Brotli quality 11 (text mode).\n');
  console.log(table(rows, ['file', 'raw', 'KiB', 'gzip', 'brotli', 'KiB', 'brotli/raw']));
}

main();
