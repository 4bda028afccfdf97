// Reordering schedule rows by dragging their handle, with a mouse, a pen or a finger. The row moves
// on the page only; at the release the page's order becomes the draft's and the page is rebuilt.
// Idle → pressed (threshold ahead) → dragging; a release, a cancelled pointer or the window losing
// focus ends both.
import { dropSide, edgeScrollStep, passedThreshold } from './drop-position.js';
import { rebuildScheduleFromDOM } from './rebuild-schedule.js';
import { redrawSettings } from './settings-redraw.js';
import { showMoreOfEditor } from './settings-view.js';
import { announce } from '../shell/announce.js';
import { ensureDraft } from '../records/draft.js';

const idle = () => ({ row: null, started: false, press: null, last: null, pointerId: null, doc: null, frame: 0 });
let drag = idle();

const windowOf = () => drag.doc.defaultView;

// The part of the window the page shows between its fixed bars (header, bottom bar, save bar).
function visibleBand(doc) {
  const win = doc.defaultView;
  let top = 0;
  let bottom = win.innerHeight;
  const header = doc.getElementById('app-header')?.getBoundingClientRect();
  if (header && header.bottom > 0) top = header.bottom;
  for (const bar of [doc.getElementById('app-nav'), doc.querySelector('#tab-settings .set-actions')]) {
    if (!bar || win.getComputedStyle(bar).position !== 'fixed') continue;
    const rect = bar.getBoundingClientRect();
    if (rect.top > win.innerHeight / 2) bottom = Math.min(bottom, rect.top);
  }
  return { top, bottom };
}

// The row under the pointer, looked up with the dragged row hidden, becomes its neighbour.
function moveRowTo(point) {
  const { row, doc } = drag;
  row.style.visibility = 'hidden';
  const under = doc.elementFromPoint(point.x, point.y);
  row.style.visibility = '';
  const target = under?.closest?.('.sched-row');
  if (!target || target === row || target.parentElement !== doc.getElementById('setSchedule')) return;
  if (dropSide(point.y, target.getBoundingClientRect()) === 'after') target.after(row);
  else target.before(row);
}

// While dragging near the top or bottom edge the page scrolls, so a row can travel past what a
// small window shows at once.
function scrollFrame() {
  drag.frame = 0;
  if (!drag.started) return;
  const win = windowOf();
  const step = edgeScrollStep(drag.last.y, visibleBand(drag.doc));
  if (step !== 0) {
    const before = win.scrollY;
    win.scrollBy(0, step);
    if (win.scrollY !== before) moveRowTo(drag.last);
  }
  drag.frame = win.requestAnimationFrame(scrollFrame);
}

const samePointer = (event) => event.pointerId === drag.pointerId;

function onMove(event) {
  if (!drag.row || !samePointer(event)) return;
  const point = { x: event.clientX, y: event.clientY };
  drag.last = point;
  if (!drag.started) {
    if (!passedThreshold(drag.press, point)) return;
    drag.started = true;
    drag.row.classList.add('dragging');
    drag.frame = windowOf().requestAnimationFrame(scrollFrame);
  }
  moveRowTo(point);
}

function onRelease(event) {
  if (event.type !== 'blur' && !samePointer(event)) return;
  endDrag();
}

function listen(win, add) {
  const method = add ? 'addEventListener' : 'removeEventListener';
  win[method]('pointermove', onMove);
  win[method]('pointerup', onRelease);
  // A pointer the system takes away, or a window that loses focus mid-drag, sends no release.
  win[method]('pointercancel', onRelease);
  win[method]('blur', onRelease);
}

function endDrag() {
  const { row, started, doc, frame } = drag;
  if (!row) return;
  const win = doc.defaultView;
  listen(win, false);
  if (frame) win.cancelAnimationFrame(frame);
  row.classList.remove('dragging');
  drag = idle();
  if (started) {
    rebuildScheduleFromDOM(doc);
    redrawSettings(doc);
  }
}

function onPress(event) {
  const handle = event.target?.closest?.('#setSchedule .sched-row .drag');
  if (!handle || drag.row) return;
  if (event.pointerType === 'mouse' && event.button !== 0) return;
  event.preventDefault();
  const doc = handle.ownerDocument;
  const point = { x: event.clientX, y: event.clientY };
  drag = { ...idle(), row: handle.closest('.sched-row'), press: point, last: point, pointerId: event.pointerId, doc };
  listen(doc.defaultView, true);
}

// Without a pointer: Alt+↑ or Alt+↓ on a row's handle moves the row one place, through the same
// page-order-to-draft step as a drag. The handle keeps focus and the new place is announced.
function moveRowByKey(handle, step) {
  const doc = handle.ownerDocument;
  const row = handle.closest('.sched-row');
  let neighbour = step < 0 ? row.previousElementSibling : row.nextElementSibling;
  // Down past the last row shown: the next page is drawn first, so the row can go on.
  if (neighbour?.matches('[data-editor-more]')) {
    showMoreOfEditor('setSchedule', doc);
    neighbour = row.nextElementSibling;
  }
  if (!neighbour?.matches('.sched-row')) return false;
  if (step < 0) neighbour.before(row);
  else neighbour.after(row);
  const rows = [...doc.querySelectorAll('#setSchedule .sched-row')];
  const position = rows.indexOf(row);
  rebuildScheduleFromDOM(doc);
  redrawSettings(doc);
  doc.querySelectorAll('#setSchedule .sched-row .drag')[position]?.focus();
  announce(`已移到第 ${position + 1} 项，共 ${ensureDraft().schedule.length} 项`, doc);
  return true;
}

function onKey(event) {
  const handle = event.target?.closest?.('#setSchedule .sched-row .drag');
  if (!handle || !event.altKey || event.ctrlKey || event.metaKey) return;
  const step = { ArrowUp: -1, ArrowDown: 1 }[event.key];
  if (!step) return;
  event.preventDefault();
  if (drag.row) return;
  moveRowByKey(handle, step);
}

export function wireRowDrag(doc = document) {
  doc.addEventListener('pointerdown', onPress);
  doc.addEventListener('keydown', onKey);
}
