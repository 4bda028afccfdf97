// Text that changes every second (the header's clock, the focus timer): the element's one text
// node gets the new data, and only when it differs, so nothing else of the page is rebuilt,
// relaid or repainted for it.
export function writeText(element, text) {
  const node = element.firstChild;
  if (node && node.nodeType === 3 && !node.nextSibling) {
    if (node.data !== text) node.data = text;
  } else {
    element.textContent = text;
  }
}
