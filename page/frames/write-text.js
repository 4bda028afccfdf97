// Text that changes every second (the header's clock, the focus timer): only the element's own
// text is replaced, and only when it differs, so nothing else of the page is rebuilt, relaid or
// repainted for it.
// The text node is replaced rather than given new data: in the desktop window's engine, a text
// node's changed data keeps the display's refresh callbacks running for about a third of a
// second after the frame (some twenty wake-ups of both processes), a new text node does not.
export function writeText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}
