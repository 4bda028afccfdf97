// Touch has no hover: the pickers that open when a mouse or pen enters their button open on a tap
// instead, and a finger lifted off a button or panel does not count as leaving it.
let lastPress = 'mouse';

export function isHoverPointer(event) {
  return event.pointerType !== 'touch';
}

export function lastPressWasTouch() {
  return lastPress === 'touch';
}

export function wirePointerKind(doc = document) {
  doc.addEventListener(
    'pointerdown',
    (event) => {
      lastPress = event.pointerType || 'mouse';
    },
    true,
  );
}
