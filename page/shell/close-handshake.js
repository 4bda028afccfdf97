// The page's half of the close handshake with the desktop host (host/gtk/page_close.cpp), and
// the pace of large writes it exists for. Large records are stored once the frame showing their
// change is painted (see records/write.js). A page that is about to close, goes away or goes out of sight stores them at
// once: nothing paints there, and a closed window never runs the put-off write. The desktop host
// tells the page (WINDOW_CLOSING) and waits for its answer (PAGE_STORED) before it closes the
// window: on the close button, on "退出晴日簿" and on a quit signal. "beforeunload" alone is not
// enough there: the engine closes a page that has not answered it within 50 ms.
// Nor does a write wait longer than LATEST_MS for a frame that does not come.
import { flushWrites, writeLargeLater } from '../records/write.js';
import { afterPaint } from '../frames/after-paint.js';

export const LATEST_MS = 1000;
export const WINDOW_CLOSING = 'qingribu-window-closing';
export const PAGE_STORED = 'qingribu-page-stored';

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

// setItem returns before the storage service has the text, and a window closed at once may lose
// it. Asking that service for the names of the page's databases goes the same way after the
// writes sent before it, so its answer means they have arrived.
function storeForClosing(doc) {
  flushWrites();
  const win = doc.defaultView;
  const answer = () => doc.dispatchEvent(new win.CustomEvent(PAGE_STORED));
  try {
    win.indexedDB.databases().then(answer, answer);
  } catch {
    answer(); // no such service here, or it refuses this page
  }
}

export function paceLargeWrites(doc = document) {
  writeLargeLater((run) => afterPaintOrSoon(doc, run));
  doc.addEventListener(WINDOW_CLOSING, () => storeForClosing(doc));
  doc.defaultView?.addEventListener('beforeunload', flushWrites);
  doc.defaultView?.addEventListener('pagehide', flushWrites);
  doc.addEventListener('visibilitychange', () => {
    if (doc.hidden) flushWrites();
  });
}
