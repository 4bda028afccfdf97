// Whether the header stays pinned, and how much of the window's top and bottom edges the pinned
// bars cover (the sticky or fixed header, the bottom tab bar, the settings page's floating save
// bar), kept as the root's scroll padding: the engine then scrolls a control that gets focus out
// from under them, at every window size and text scale, as the bars' heights change with them.
const PINNED = new Set(['fixed', 'sticky']);
// A header taller than this share of the window (large text, a short window) is not kept pinned:
// it scrolls away with the page, as the root's class `header-unpinned` says to the style sheet.
const MAX_PINNED_HEADER_SHARE = 0.25;

// The part of [0, height] a pinned element covers from the top or from the bottom edge, or null
// when it runs down a side (the rail) or is not shown. A sticky header covers its own height once
// the page is scrolled, wherever it is now.
function edgeCover(position, rect, windowHeight, windowWidth) {
  if (rect.width === 0 || rect.height === 0 || rect.width < windowWidth / 2) return null;
  if (position === 'sticky') return { top: rect.height };
  if (rect.top <= 1 && rect.bottom < windowHeight) return { top: Math.max(0, rect.bottom) };
  // Along the bottom edge, or floating above the bottom bar: from its top down to the edge.
  if (rect.top > windowHeight / 2) return { bottom: Math.max(0, windowHeight - rect.top) };
  return null;
}

function measure(doc, bars) {
  const root = doc.documentElement;
  const height = root.clientHeight;
  const width = root.clientWidth;
  // Its height does not depend on whether it is pinned, so the choice cannot flip back and forth.
  const header = doc.getElementById('app-header');
  if (header) root.classList.toggle('header-unpinned', header.offsetHeight > height * MAX_PINNED_HEADER_SHARE);
  let top = 0;
  let bottom = 0;
  for (const bar of bars()) {
    const position = bar ? getComputedStyle(bar).position : '';
    if (!PINNED.has(position)) continue;
    const cover = edgeCover(position, bar.getBoundingClientRect(), height, width);
    if (cover?.top !== undefined) top = Math.max(top, cover.top);
    if (cover?.bottom !== undefined) bottom = Math.max(bottom, cover.bottom);
  }
  setCover(root, '--cover-top', top);
  setCover(root, '--cover-bottom', bottom);
}

// Nothing is written where nothing covers the edge (the style sheet's default is 0).
function setCover(root, property, px) {
  if (px > 0) root.style.setProperty(property, `${Math.ceil(px)}px`);
  else root.style.removeProperty(property);
}

export function keepFocusClearOfBars(doc = document) {
  const bars = () => [doc.getElementById('app-header'), doc.getElementById('app-nav'), doc.querySelector('.set-actions')];
  const update = () => measure(doc, bars);
  const win = doc.defaultView;
  // The bars change size with the window, the text scale and the tab shown (the save bar). The
  // observer's first report comes with the first layout, so start-up forces none of its own.
  if (win?.ResizeObserver) {
    const observer = new win.ResizeObserver(update);
    for (const bar of bars()) if (bar) observer.observe(bar);
  } else {
    update();
  }
  win?.addEventListener('resize', update);
  // The padding is in force from a Tab until the next pointer press (base.css).
  const root = doc.documentElement;
  doc.addEventListener('keydown', (event) => {
    if (event.key === 'Tab') root.classList.add('keys-move-focus');
  }, true);
  doc.addEventListener('pointerdown', () => root.classList.remove('keys-move-focus'), true);
}
