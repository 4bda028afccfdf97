// One floating picker panel: created once and appended to the body, hidden until opened, and
// remembering its owner (the draft index of the row it was opened for) while open.
import { placePanel } from './placement.js';

const CLOSE_DELAY_MS = 200;

function viewportOf(doc) {
  // The layout viewport without a classic scrollbar, so the right margin stays visible.
  const root = doc.documentElement;
  const win = doc.defaultView;
  return { width: root.clientWidth || win.innerWidth, height: root.clientHeight || win.innerHeight };
}

export function floatingPanel(id, classes) {
  const state = { element: null, owner: null, timer: null };

  function cancelClose() {
    if (state.timer !== null) clearTimeout(state.timer);
    state.timer = null;
  }

  function close() {
    cancelClose();
    state.element?.classList.remove('show');
    state.owner = null;
  }

  function create(doc = document) {
    if (state.element?.ownerDocument === doc && state.element.isConnected) return state.element;
    const element = doc.createElement('div');
    element.id = id;
    element.className = classes.join(' ');
    doc.body.appendChild(element);
    state.element = element;
    state.owner = null;
    return element;
  }

  return {
    id,
    create,
    close,
    cancelClose,
    get element() {
      return state.element;
    },
    get owner() {
      return state.owner;
    },
    isOpen() {
      return Boolean(state.element?.classList.contains('show'));
    },
    isOpenFor(owner) {
      return this.isOpen() && state.owner === owner;
    },
    contains(node) {
      return Boolean(state.element && node && state.element.contains(node));
    },
    // Fills the panel, shows it, then places it by its measured size next to the anchor.
    open(anchor, html, owner) {
      const doc = anchor.ownerDocument;
      const element = create(doc);
      cancelClose();
      element.innerHTML = html;
      element.classList.add('show');
      const size = element.getBoundingClientRect();
      const { left, top } = placePanel(anchor.getBoundingClientRect(), size, viewportOf(doc));
      element.style.left = `${left}px`;
      element.style.top = `${top}px`;
      state.owner = owner;
      return element;
    },
    scheduleClose(delay = CLOSE_DELAY_MS) {
      cancelClose();
      state.timer = setTimeout(() => {
        state.timer = null;
        close();
      }, delay);
    },
  };
}
