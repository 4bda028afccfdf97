// Pure geometry of dragging a schedule row, in window CSS pixels.

const DRAG_THRESHOLD_PX = 5;

// The drag starts once the pointer is 5 px or more away from the press on either axis.
export function passedThreshold(press, point, threshold = DRAG_THRESHOLD_PX) {
  return Math.abs(point.x - press.x) >= threshold || Math.abs(point.y - press.y) >= threshold;
}

// The dragged row goes after the target when the pointer is more than half the target's height
// below the target's top edge, otherwise before it.
export function dropSide(pointerY, target) {
  return pointerY - target.top > target.height / 2 ? 'after' : 'before';
}

const EDGE_ZONE_PX = 48;
const MAX_SCROLL_STEP_PX = 14;

// Pixels to scroll the page per frame while the pointer rests near the top or bottom of the part
// of the window the page shows between its fixed bars: faster the deeper into the zone; 0 outside.
export function edgeScrollStep(pointerY, band, zone = EDGE_ZONE_PX, maxStep = MAX_SCROLL_STEP_PX) {
  // In a very low window the two zones must leave a still middle.
  zone = Math.max(1, Math.min(zone, (band.bottom - band.top) / 3));
  const depth = (into) => Math.ceil(maxStep * Math.min(1, into / zone));
  if (pointerY < band.top + zone) return -depth(band.top + zone - pointerY);
  if (pointerY > band.bottom - zone) return depth(pointerY - (band.bottom - zone));
  return 0;
}
