// The app's version, written once in project() of CMakeLists.txt, which also hands it to the host.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const CMAKE_LISTS = fileURLToPath(new URL('../CMakeLists.txt', import.meta.url));

export function appVersion(cmakeLists = CMAKE_LISTS) {
  const found = /^\s*project\s*\(\s*qingribu\b[^)]*?\bVERSION\s+(\d+(?:\.\d+){0,3})\b/im.exec(
    readFileSync(cmakeLists, 'utf8'),
  );
  if (!found) throw new Error(`${cmakeLists}: no VERSION in project(qingribu ...)`);
  return found[1];
}
