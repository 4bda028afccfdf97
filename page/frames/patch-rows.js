// A list drawn again keeps the rows whose mark-up did not change and parses only the new ones: an
// entry added to a long list then costs the engine one row, not the list. Each row is one element,
// and rows of the same mark-up are interchangeable. A list changed by anything else since it was
// last drawn here is drawn whole, and a row whose fields were typed in or switched since is parsed
// again: it no longer shows its mark-up.
const drawnRows = new WeakMap(); // list element → { rows: mark-up, nodes: their elements }

// The option a select shows once parsed: the last one marked selected, else the first.
function parsedChoice(select) {
  for (let i = select.options.length - 1; i >= 0; i -= 1) if (select.options[i].defaultSelected) return i;
  return 0;
}

function showsItsMarkup(row) {
  for (const field of row.querySelectorAll('input, textarea, select')) {
    if (field.type === 'checkbox' || field.type === 'radio') {
      if (field.checked !== field.defaultChecked) return false;
    } else if (field.tagName === 'SELECT') {
      if (field.selectedIndex !== parsedChoice(field)) return false;
    } else if (field.value !== field.defaultValue) {
      return false;
    }
  }
  return true;
}

function stillDrawn(box, last) {
  if (!last || last.nodes.length !== box.children.length) return false;
  return last.nodes.every((node, i) => node === box.children[i]);
}

export function patchRows(box, rows) {
  const last = drawnRows.get(box);
  if (!stillDrawn(box, last)) {
    box.innerHTML = rows.join('');
    drawnRows.set(box, { rows, nodes: [...box.children] });
    return;
  }
  // Each new row takes an old element of the same mark-up while one is left; the rest are parsed
  // together.
  const unused = new Map();
  last.rows.forEach((row, i) => {
    if (!showsItsMarkup(last.nodes[i])) return;
    const nodes = unused.get(row);
    if (nodes) nodes.push(last.nodes[i]);
    else unused.set(row, [last.nodes[i]]);
  });
  const kept = rows.map((row) => unused.get(row)?.shift() ?? null);
  const missing = rows.filter((_, i) => kept[i] === null);
  const parsed = box.ownerDocument.createElement('template');
  parsed.innerHTML = missing.join('');
  const fresh = [...parsed.content.children];
  const nodes = kept.map((node) => node ?? fresh.shift());
  const taken = new Set(kept);
  for (const node of last.nodes) if (!taken.has(node)) node.remove();
  // In order: an element already in its place stays where it is.
  let place = box.firstElementChild;
  for (const node of nodes) {
    if (node === place) place = place.nextElementSibling;
    else box.insertBefore(node, place);
  }
  drawnRows.set(box, { rows, nodes });
}
