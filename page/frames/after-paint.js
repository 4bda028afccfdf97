// Work put off until the frame now being prepared is painted: the next animation frame, then a
// task, so it runs after that frame's paint rather than before it. `null` when the document paints
// no frame to wait for (a hidden window, or no animation frames at all): the caller then does the
// work at once. Otherwise a function that cancels the work.
export function afterPaint(doc, run) {
  const win = doc.defaultView;
  if (doc.hidden || typeof win?.requestAnimationFrame !== 'function') return null;
  let timer = 0;
  const frame = win.requestAnimationFrame(() => {
    timer = win.setTimeout(run, 0);
  });
  return () => {
    win.cancelAnimationFrame(frame);
    win.clearTimeout(timer);
  };
}
