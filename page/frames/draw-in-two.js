// A long list of a view is drawn in two steps: the rows that fill a window at once, and, once
// that frame is painted, the rest below them. Opening a tab whose day holds a hundred rows then
// answers as quickly as one with a dozen; every row is there a frame later, in its order. A list
// drawn again before its rest came replaces it whole, so no row is ever drawn twice.
import { afterPaint } from './after-paint.js';

// A window's worth of the shortest rows (48 px) below the header. In a window no taller than
// SHORT_WINDOW, fewer rows fill it; layout.css holds back the same counts.
const FIRST_ROWS = 24;
const FIRST_ROWS_SHORT = 16;
const SHORT_WINDOW = '(max-height: 800px)';

const shortWindows = new WeakMap(); // window → its MediaQueryList for SHORT_WINDOW

function firstRows(doc) {
  const win = doc.defaultView;
  if (typeof win?.matchMedia !== 'function') return FIRST_ROWS;
  if (!shortWindows.has(win)) shortWindows.set(win, win.matchMedia(SHORT_WINDOW));
  return shortWindows.get(win).matches ? FIRST_ROWS_SHORT : FIRST_ROWS;
}

const pending = new WeakMap(); // list element → cancels its rest
const drawnLists = new Set(); // every list drawn here, for showing again in two

export function drawInTwo(box, rows, tail = '') {
  pending.get(box)?.();
  pending.delete(box);
  drawnLists.add(box);
  const first = firstRows(box.ownerDocument);
  if (rows.length > first) {
    const cancel = afterPaint(box.ownerDocument, () => {
      pending.delete(box);
      box.insertAdjacentHTML('beforeend', rows.slice(first).join('') + tail);
    });
    if (cancel) {
      box.innerHTML = rows.slice(0, first).join('');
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
  const first = firstRows(panel.ownerDocument);
  for (const box of drawnLists) {
    if (!box.isConnected) {
      drawnLists.delete(box);
      continue;
    }
    if (pending.has(box) || box.children.length <= first || !panel.contains(box)) continue;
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
