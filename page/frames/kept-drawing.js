// A tab drawn from the records keeps its drawing when opened again while nothing it was drawn
// from changed: the document, every member of the records (the same value, written as often) and
// the clock's day and minute. Opening such a tab then costs its layout, not a rebuild of rows.
import { now } from '../foundation/clock.js';
import { formatDate, minuteKey } from '../foundation/dates.js';
import { AppState } from '../records/app-state.js';
import { MEMBERS } from '../records/keys.js';
import { revisionOf } from '../records/write.js';

function drawnFrom() {
  const at = now();
  const key = [globalThis.document, formatDate(at), minuteKey(at)];
  for (const member of MEMBERS) key.push(AppState[member], revisionOf(member));
  return key;
}

const same = (a, b) => a.length === b.length && a.every((value, i) => Object.is(value, b[i]));

// `draw` always draws (after a change); `open` draws only when the drawing is no longer current.
// The key is taken after drawing, since a drawing may itself store (a plan found finished).
export function keptWhileCurrent(render) {
  let drawn = null;
  const draw = () => {
    render();
    drawn = drawnFrom();
  };
  const open = () => {
    if (drawn === null || !same(drawn, drawnFrom())) draw();
  };
  return { draw, open };
}
