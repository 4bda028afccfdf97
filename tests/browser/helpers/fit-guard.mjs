// What sticks out of its box. Every rendered element and every run of text must stay, horizontally,
// within its nearest box (an element matching `boxes`, or a fixed-position ancestor, which is laid
// out against the window instead) and within the window. What an ancestor clips away (overflow
// hidden, an ellipsis, a scroller) does not count: only the part that can be seen.
// Runs inside the page: pass it to page.evaluate. Returns one line per fault.
export function findOverflows({ boxes, slack = 0.5, limit = 25 }) {
  const windowRight = document.documentElement.clientWidth;
  const faults = [];
  const isBox = (el) => el.matches(boxes) || getComputedStyle(el).position === 'fixed';

  const name = (el) => {
    let text = el.localName;
    if (el.id) text += `#${el.id}`;
    for (const cls of el.classList) text += `.${cls}`;
    return text;
  };
  const snippet = (text) => JSON.stringify(text.trim().replace(/\s+/g, ' ').slice(0, 24));

  // The horizontal range left visible by the element itself (when given) and its ancestors up to
  // and including the box.
  function clipRange(from, box) {
    let left = -Infinity;
    let right = Infinity;
    for (let el = from; el; el = el.parentElement) {
      if (getComputedStyle(el).overflowX !== 'visible') {
        const r = el.getBoundingClientRect();
        left = Math.max(left, r.left + el.clientLeft);
        right = Math.min(right, r.left + el.clientLeft + el.clientWidth);
      }
      if (el === box) break;
    }
    return { left, right };
  }

  // Only the outermost element that sticks out is reported, not each of its descendants.
  const reported = new Set();
  const insideReported = (el, box) => {
    for (let a = el; a && a !== box; a = a.parentElement) if (reported.has(a)) return true;
    return false;
  };

  function check(what, rect, clip, box, el) {
    if (insideReported(el, box)) return;
    const left = Math.max(rect.left, clip.left);
    const right = Math.min(rect.right, clip.right);
    if (right - left <= slack) return; // clipped away entirely
    const frame = box ? box.getBoundingClientRect() : { left: 0, right: windowRight };
    const outside = [];
    if (left < frame.left - slack || right > frame.right + slack) {
      outside.push(`its box ${box ? name(box) : 'window'} [${Math.round(frame.left)}, ${Math.round(frame.right)}]`);
    }
    if (box && (left < -slack || right > windowRight + slack)) outside.push(`the window [0, ${windowRight}]`);
    if (outside.length === 0) return;
    reported.add(el);
    if (faults.length < limit) {
      faults.push(`${what} [${Math.round(left)}, ${Math.round(right)}] leaves ${outside.join(' and ')}`);
    }
  }

  const rendered = (el) => {
    if (el.getClientRects().length === 0) return false;
    const css = getComputedStyle(el);
    return css.visibility !== 'hidden' && Number(css.opacity) > 0;
  };
  const boxOf = (el) => {
    for (let a = el.parentElement; a; a = a.parentElement) if (isBox(a)) return a;
    return null;
  };

  const roots = [...document.querySelectorAll(boxes)].filter(rendered);
  const seen = new Set();
  for (const root of roots) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (let node = walker.currentNode; node; node = walker.nextNode()) {
      if (seen.has(node)) continue;
      seen.add(node);
      if (node.nodeType === Node.TEXT_NODE) {
        const parent = node.parentElement;
        if (node.data.trim() === '' || !rendered(parent)) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const box = isBox(parent) ? parent : boxOf(parent);
        const clip = clipRange(parent, box);
        for (const rect of range.getClientRects()) check(`text ${snippet(node.data)} in ${name(parent)}`, rect, clip, box, parent);
        continue;
      }
      if (!rendered(node)) continue;
      const fixed = getComputedStyle(node).position === 'fixed';
      const box = fixed ? null : boxOf(node);
      const clip = fixed ? { left: -Infinity, right: Infinity } : clipRange(node.parentElement, box);
      check(`${name(node)} ${snippet(node.textContent)}`, node.getBoundingClientRect(), clip, box, node);
    }
  }
  const pageWidth = document.documentElement.scrollWidth;
  if (pageWidth > windowRight) faults.push(`the page is ${pageWidth} px wide in a window of ${windowRight}`);
  return faults;
}

// Pairs of boxes matching the selector whose rectangles overlap (the week strip's day cells).
export function findOverlaps(selector) {
  const rects = [...document.querySelectorAll(selector)]
    .filter((el) => el.getClientRects().length > 0)
    .map((el) => el.getBoundingClientRect());
  const overlaps = [];
  rects.forEach((a, i) => rects.slice(i + 1).forEach((b, j) => {
    const across = Math.min(a.right, b.right) - Math.max(a.left, b.left);
    const down = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
    if (across > 0.5 && down > 0.5) overlaps.push(`${selector} ${i} and ${i + j + 1} overlap`);
  }));
  return overlaps;
}
