// Makes sure dist/ holds a bundle of the current page sources. node --test runs test files in
// parallel processes, so the rebuild is guarded by a lock directory and the staleness check is
// repeated once the lock is held: only the first process that finds dist/ stale rebuilds it.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, rmSync, statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const ROOT = fileURLToPath(new URL('../../../', import.meta.url));
export const DIST = path.join(ROOT, 'dist');
// CMakeLists.txt holds the version the bundle is given.
const SOURCES = [path.join(ROOT, 'page'), path.join(ROOT, 'build', 'bundle-page.mjs'), path.join(ROOT, 'CMakeLists.txt')];
const OUTPUTS = ['index.html', 'assets/index-DTTNLItR.js', 'assets/index-RNG5HH_t.css'].map((f) => path.join(DIST, f));
const LOCK = path.join(ROOT, 'out', 'dist-build.lock');
const LOCK_STALE_MS = 120_000;

function newestMtime(entry) {
  const info = statSync(entry);
  if (!info.isDirectory()) return info.mtimeMs;
  let newest = info.mtimeMs; // a deleted file shows only as a newer directory time
  for (const name of readdirSync(entry)) newest = Math.max(newest, newestMtime(path.join(entry, name)));
  return newest;
}

export function distIsStale() {
  if (!OUTPUTS.every((f) => existsSync(f))) return true;
  const built = Math.min(...OUTPUTS.map((f) => statSync(f).mtimeMs));
  return Math.max(...SOURCES.filter(existsSync).map(newestMtime)) > built;
}

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function acquireLock() {
  mkdirSync(path.dirname(LOCK), { recursive: true });
  for (;;) {
    try {
      mkdirSync(LOCK);
      return;
    } catch (err) {
      if (err.code !== 'EEXIST') throw err;
      // A crashed build must not block every later run.
      try {
        if (Date.now() - statSync(LOCK).mtimeMs > LOCK_STALE_MS) rmSync(LOCK, { recursive: true, force: true });
      } catch { /* removed meanwhile */ }
      sleep(200);
    }
  }
}

// Returns the dist/ path; throws with the build's own output when the bundle cannot be built.
export function ensureDistBuilt() {
  if (!distIsStale()) return DIST;
  acquireLock();
  try {
    if (distIsStale()) {
      try {
        execFileSync('npm', ['run', '--silent', 'build:page'], { cwd: ROOT, stdio: 'pipe' });
      } catch (err) {
        throw new Error(`npm run build:page failed:\n${err.stdout ?? ''}${err.stderr ?? ''}`);
      }
    }
  } finally {
    rmSync(LOCK, { recursive: true, force: true });
  }
  return DIST;
}
