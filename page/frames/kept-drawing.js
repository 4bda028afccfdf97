// A tab drawn from the records keeps its drawing when opened again while nothing it was drawn
// from changed: the document, every member of the records (the same value, written as often) and
// the clock's day and minute. Opening such a tab then costs its layout, not a rebuild of rows.
import { now } from '../foundation/clock.js';
import { formatDate, minuteKey } from '../foundation/dates.js';
import { AppState } from '../records/app-state.js';
import { MEMBERS } from '../records/keys.js';
import { revisionMemo } from '../records/revision-memo.js';
import { revisionOf } from '../records/write.js';

function drawnFrom() {
  const at = now();
  const key = [globalThis.document, formatDate(at), minuteKey(at)];
  for (const member of MEMBERS) key.push(AppState[member], revisionOf(member));
  return key;
}

// `draw` always draws (after a change); `open` draws only when the drawing is no longer current.
export function keptWhileCurrent(render) {
  const drawing = revisionMemo(drawnFrom);
  const draw = () => {
    render();
    drawing.keep([], true);
  };
  const open = () => {
    if (!drawing.isCurrent([])) draw();
  };
  return { draw, open };
}
