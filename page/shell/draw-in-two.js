// A long list of a view is drawn in two steps: the rows that fill a window at once, and, once
// that frame is painted, the rest below them. Opening a tab whose day holds a hundred rows then
// answers as quickly as one with a dozen; every row is there a frame later, in its order. A list
// drawn again before its rest came replaces it whole, so no row is ever drawn twice.
import { afterPaint } from './after-paint.js';

const FIRST_ROWS = 24;

const pending = new WeakMap(); // list element → cancels its rest
const drawnLists = new Set(); // every list drawn here, for showing again in two

export function drawInTwo(box, rows, tail = '') {
  pending.get(box)?.();
  pending.delete(box);
  drawnLists.add(box);
  if (rows.length > FIRST_ROWS) {
    const cancel = afterPaint(box.ownerDocument, () => {
      pending.delete(box);
      box.insertAdjacentHTML('beforeend', rows.slice(FIRST_ROWS).join('') + tail);
    });
    if (cancel) {
      box.innerHTML = rows.slice(0, FIRST_ROWS).join('');
      pending.set(box, cancel);
      return;
    }
  }
  // Short, or a window that paints no frame to wait for: all at once.
  box.innerHTML = rows.join('') + tail;
}

// A tab opened again on a drawing it kept: its long lists show their first rows at once and the
// rest after the frame, as when they were drawn. The rows stay in the document (class
// "rows-later" only keeps their boxes back, see layout.css), so the engine styles and lays out a
// window's worth of rows before the first paint instead of every row of the list.
export function showInTwo(panel) {
  for (const box of drawnLists) {
    if (!box.isConnected) {
      drawnLists.delete(box);
      continue;
    }
    if (pending.has(box) || box.children.length <= FIRST_ROWS || !panel.contains(box)) continue;
    const cancel = afterPaint(box.ownerDocument, () => {
      pending.delete(box);
      box.classList.remove('rows-later');
    });
    if (!cancel) return;
    box.classList.add('rows-later');
    pending.set(box, () => {
      cancel();
      box.classList.remove('rows-later');
    });
  }
}
