// The page's folders depend on each other one way only, read from the static imports of every
// module: a loop would mean no folder can be understood or changed without the others. And which
// edition runs is asked in one place only, the start-up's edition choice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const PAGE = fileURLToPath(new URL('../../page/', import.meta.url));

function pageModules(dir = PAGE) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return pageModules(path);
    return entry.name.endsWith('.js') ? [path] : [];
  });
}

// Each static import or re-export of a page module: { from, to, names } as paths under page/.
function staticImports(file) {
  const text = readFileSync(file, 'utf8');
  const found = [];
  for (const m of text.matchAll(/^\s*(?:import|export)\s+([^'";]*?)\s*from\s*['"]([^'"]+)['"]|^\s*import\s*['"]([^'"]+)['"]/gm)) {
    const spec = m[2] ?? m[3];
    if (!spec.startsWith('.')) continue; // a package
    found.push({
      from: relative(PAGE, file),
      to: relative(PAGE, resolve(dirname(file), spec)),
      names: (m[1] ?? '').replace(/[{}*]/g, ' ').split(/[\s,]+/).filter(Boolean),
    });
  }
  return found;
}

const folderOf = (path) => (path.includes('/') ? path.split('/')[0] : '(page)');

// One folder loop as a list of folders ending where it began, or null.
function folderLoop(edges) {
  const next = new Map();
  for (const { from, to } of edges) {
    const [a, b] = [folderOf(from), folderOf(to)];
    if (a === b) continue;
    if (!next.has(a)) next.set(a, new Set());
    next.get(a).add(b);
  }
  const state = new Map(); // folder → 'open' while on the path, 'done' once every way from it was followed
  const path = [];
  const visit = (folder) => {
    state.set(folder, 'open');
    path.push(folder);
    for (const to of next.get(folder) ?? []) {
      if (state.get(to) === 'open') return [...path.slice(path.indexOf(to)), to];
      if (!state.has(to)) {
        const loop = visit(to);
        if (loop) return loop;
      }
    }
    path.pop();
    state.set(folder, 'done');
    return null;
  };
  for (const folder of next.keys()) {
    if (state.has(folder)) continue;
    const loop = visit(folder);
    if (loop) return loop;
  }
  return null;
}

const EDGES = pageModules().flatMap(staticImports);

test('the reader finds imports, re-exports and loops', () => {
  const cases = [
    { edges: [{ from: 'a/x.js', to: 'b/y.js' }, { from: 'b/y.js', to: 'c/z.js' }], loop: null },
    { edges: [{ from: 'a/x.js', to: 'b/y.js' }, { from: 'b/y.js', to: 'c/z.js' }, { from: 'c/w.js', to: 'a/v.js' }], loop: ['a', 'b', 'c', 'a'] },
    { edges: [{ from: 'main.js', to: 'a/x.js' }, { from: 'a/x.js', to: 'a/y.js' }], loop: null },
  ];
  for (const c of cases) assert.deepEqual(folderLoop(c.edges), c.loop);
  const editionChoice = EDGES.find((edge) => edge.from === 'editions/choose-edition.js' && edge.to === 'editions/host-kind.js');
  assert.ok(editionChoice?.names.includes('detectHostKind'), 'the edition choice reads the host kind');
});

test("no loop between the page's folders", () => {
  assert.equal(folderLoop(EDGES), null);
});

test('only the edition choice asks which host runs the page', () => {
  const askers = EDGES.filter((edge) => edge.names.includes('detectHostKind')).map((edge) => edge.from);
  assert.deepEqual(askers, ['editions/choose-edition.js']);
});
