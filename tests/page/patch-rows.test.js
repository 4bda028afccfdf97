import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { patchRows } from '../../page/frames/patch-rows.js';

installDom({ html: '<div id="list"></div>' });

const row = (text) => `<p>${text}</p>`;

// Draws `before`, then `after`: the list must read as `after`, and keep the elements of the rows
// both share (by mark-up, as many times as both hold it) instead of parsing them again.
function redraw(before, after, change = () => {}) {
  const list = document.createElement('div');
  patchRows(list, before.map(row));
  const old = new Set(list.children);
  change(list);
  patchRows(list, after.map(row));
  return { text: [...list.children].map((e) => e.textContent), kept: [...list.children].filter((e) => old.has(e)).length };
}

test('a list drawn again reads as the new rows and parses only rows it did not hold', () => {
  const cases = [
    ['an entry above, in a page of a longer list', ['b', 'c', 'd', '3/5'], ['a', 'b', 'c', '3/6'], 2],
    ['an entry deleted in the middle, the next one moving up', ['a', 'b', 'c', 'd'], ['a', 'c', 'd', 'e'], 3],
    ['one row changed in place', ['a', 'b', 'c'], ['a', 'B', 'c'], 2],
    ['rows of the same mark-up', ['x', 'x', 'y'], ['x', 'y', 'x', 'x'], 3],
    ['reversed', ['a', 'b', 'c'], ['c', 'b', 'a'], 3],
    ['emptied', ['a', 'b'], [], 0],
    ['from empty', [], ['a', 'b'], 0],
    ['the same rows', ['a', 'b'], ['a', 'b'], 2],
  ];
  for (const [what, before, after, kept] of cases) {
    assert.deepEqual(redraw(before, after), { text: after, kept }, what);
  }
});

test('a list changed by other means since is drawn whole', () => {
  const changes = [
    ['a row added below', (list) => list.insertAdjacentHTML('beforeend', row('z'))],
    ['a row removed', (list) => list.firstElementChild.remove()],
    ['drawn over', (list) => (list.innerHTML = row('a') + row('b'))],
  ];
  for (const [what, change] of changes) {
    assert.deepEqual(redraw(['a', 'b'], ['a', 'b', 'c'], change), { text: ['a', 'b', 'c'], kept: 0 }, what);
  }
});

// Rows of an editor hold fields: one typed in or switched since it was parsed no longer shows its
// mark-up, so a redraw with the same mark-up must parse it again rather than keep what was typed.
test('a row whose fields no longer show their mark-up is parsed again, the others are kept', () => {
  const fieldRow = (name) =>
    `<div><input value="${name}"><input type="checkbox" checked>` +
    '<select><option>a</option><option selected>b</option></select></div>';
  const cases = [
    ['nothing touched', () => {}, 2],
    ['text typed', (first) => (first.querySelector('input').value = 'typed'), 1],
    ['typed, then typed back', (first) => { const f = first.querySelector('input'); f.value = 'x'; f.value = 'one'; }, 2],
    ['box switched off', (first) => (first.querySelector('[type="checkbox"]').checked = false), 1],
    ['another option chosen', (first) => (first.querySelector('select').selectedIndex = 0), 1],
  ];
  for (const [what, touch, kept] of cases) {
    const list = document.createElement('div');
    const rows = [fieldRow('one'), fieldRow('two')];
    patchRows(list, rows);
    const old = new Set(list.children);
    touch(list.firstElementChild);
    patchRows(list, rows);
    const first = list.firstElementChild;
    assert.deepEqual(
      {
        kept: [...list.children].filter((e) => old.has(e)).length,
        shown: [first.querySelector('input').value, first.querySelector('[type="checkbox"]').checked, first.querySelector('select').value],
        rows: list.children.length,
      },
      { kept, shown: ['one', true, 'b'], rows: 2 },
      what,
    );
  }
});
