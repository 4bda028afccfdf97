// Messages a screen reader speaks without moving focus: one polite live region, made once and
// kept in the page (a region created together with its text is often not read at all).
const REGION_ID = 'liveAnnouncer';

function region(doc) {
  let element = doc.getElementById(REGION_ID);
  if (element) return element;
  element = doc.createElement('div');
  element.id = REGION_ID;
  element.className = 'sr-only';
  element.setAttribute('role', 'status');
  element.setAttribute('aria-live', 'polite');
  doc.body.appendChild(element);
  return element;
}

// The same text twice in a row is still spoken twice: the region is emptied first.
export function announce(text, doc = document) {
  if (!doc?.body) return;
  const element = region(doc);
  element.textContent = '';
  element.textContent = String(text ?? '');
}
