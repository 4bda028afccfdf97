// Large records are stored once the frame showing their change is painted (see
// records/write.js). A page that is about to close, goes away or goes out of sight stores them at
// once: nothing paints there, and a closed window never runs the put-off write. The desktop host
// asks the page to close ("beforeunload") before it closes the window: on the close button, on
// "退出晴日簿" and on a quit signal.
// Nor does a write wait longer than LATEST_MS for a frame that does not come.
import { flushWrites, writeLargeLater } from '../records/write.js';
import { afterPaint } from './after-paint.js';

export const LATEST_MS = 1000;

function afterPaintOrSoon(doc, run) {
  const win = doc.defaultView;
  let cancelTimer = () => {};
  const cancelPaint = afterPaint(doc, () => {
    cancelTimer();
    run();
  });
  if (!cancelPaint) return null;
  const timer = win.setTimeout(() => {
    cancelPaint();
    run();
  }, LATEST_MS);
  cancelTimer = () => win.clearTimeout(timer);
  return () => {
    cancelPaint();
    cancelTimer();
  };
}

export function paceLargeWrites(doc = document) {
  writeLargeLater((run) => afterPaintOrSoon(doc, run));
  doc.defaultView?.addEventListener('beforeunload', flushWrites);
  doc.defaultView?.addEventListener('pagehide', flushWrites);
  doc.addEventListener('visibilitychange', () => {
    if (doc.hidden) flushWrites();
  });
}
