// Which version runs, under which host kind, and whether the update card may check for a newer one:
// the edition's answer, handed in at start-up. Until then, a plain web page's (no check).
import { builtInVersion } from './version-lookup.js';

let source = { kind: 'web', checksForUpdates: false, lookup: builtInVersion };

// `kind` is shown beside the version and sent as the platform; `lookup(callback)` calls back once
// with the version text.
export function useVersionSource(next) {
  source = next;
}

export function versionSource() {
  return source;
}
