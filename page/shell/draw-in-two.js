// A long list of a view is drawn in two steps: the rows that fill a window at once, and, once
// that frame is painted, the rest below them. Opening a tab whose day holds a hundred rows then
// answers as quickly as one with a dozen; every row is there a frame later, in its order. A list
// drawn again before its rest came replaces it whole, so no row is ever drawn twice.
const FIRST_ROWS = 24;

const pending = new WeakMap(); // list element → cancels its rest
const drawnLists = new Set(); // every list drawn here, for showing again in two

export function drawInTwo(box, rows, tail = '') {
  pending.get(box)?.();
  pending.delete(box);
  drawnLists.add(box);
  const doc = box.ownerDocument;
  const win = doc.defaultView;
  // A hidden window paints no frame to wait for: all at once.
  if (rows.length <= FIRST_ROWS || doc.hidden || typeof win?.requestAnimationFrame !== 'function') {
    box.innerHTML = rows.join('') + tail;
    return;
  }
  box.innerHTML = rows.slice(0, FIRST_ROWS).join('');
  let timer = 0;
  const frame = win.requestAnimationFrame(() => {
    timer = win.setTimeout(() => {
      pending.delete(box);
      box.insertAdjacentHTML('beforeend', rows.slice(FIRST_ROWS).join('') + tail);
    }, 0);
  });
  pending.set(box, () => {
    win.cancelAnimationFrame(frame);
    win.clearTimeout(timer);
  });
}

// A tab opened again on a drawing it kept: its long lists show their first rows at once and the
// rest after the frame, as when they were drawn. The rows stay in the document (class
// "rows-later" only keeps their boxes back, see layout.css), so the engine styles and lays out a
// window's worth of rows before the first paint instead of every row of the list.
export function showInTwo(panel) {
  const doc = panel.ownerDocument;
  const win = doc.defaultView;
  if (doc.hidden || typeof win?.requestAnimationFrame !== 'function') return;
  for (const box of drawnLists) {
    if (!box.isConnected) {
      drawnLists.delete(box);
      continue;
    }
    if (pending.has(box) || box.children.length <= FIRST_ROWS || !panel.contains(box)) continue;
    box.classList.add('rows-later');
    let timer = 0;
    const show = () => {
      pending.delete(box);
      box.classList.remove('rows-later');
    };
    const frame = win.requestAnimationFrame(() => {
      timer = win.setTimeout(show, 0);
    });
    pending.set(box, () => {
      win.cancelAnimationFrame(frame);
      win.clearTimeout(timer);
      box.classList.remove('rows-later');
    });
  }
}
