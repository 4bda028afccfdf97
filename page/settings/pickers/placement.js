// Where a floating picker goes: under its anchor, kept 8 px inside the window, flipped above the
// anchor when it would run past the bottom. Pure: rectangles and sizes in window CSS pixels.
const EDGE_MARGIN = 8;
const ANCHOR_GAP = 6;

export function placePanel(anchor, panel, viewport) {
  let left = anchor.left;
  let top = anchor.bottom + ANCHOR_GAP;
  if (left + panel.width > viewport.width - EDGE_MARGIN) left = viewport.width - panel.width - EDGE_MARGIN;
  if (left < EDGE_MARGIN) left = EDGE_MARGIN;
  if (top + panel.height > viewport.height - EDGE_MARGIN) top = anchor.top - panel.height - ANCHOR_GAP;
  // A window too low for the panel on either side (360×480 with a tall picker): the panel covers
  // its anchor rather than losing its first rows above the window's top edge.
  if (top < EDGE_MARGIN) top = EDGE_MARGIN;
  return { left, top };
}
