// A long list of a view is drawn in two steps: the rows that fill a window at once, and, once
// that frame is painted, the rest below them. Opening a tab whose day holds a hundred rows then
// answers as quickly as one with a dozen; every row is there a frame later, in its order. A list
// drawn again before its rest came replaces it whole, so no row is ever drawn twice.
const FIRST_ROWS = 24;

const pending = new WeakMap(); // list element → cancels its rest

export function drawInTwo(box, rows, tail = '') {
  pending.get(box)?.();
  pending.delete(box);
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
