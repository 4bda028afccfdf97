// A layer over the page that holds the keyboard while it is shown (the welcome guide, the tour):
// focus moves into it, Tab and Shift+Tab cycle inside it, focus landing behind it is brought back,
// and closing gives focus back to where it was before. With `inert`, the page behind takes no
// click, key or focus at all (the guide); the tour shows the page through its mask and lifts
// headings out of it, so it only holds the keyboard.
const BACKGROUND_IDS = ['app-header', 'app-nav', 'app-main'];
const FOCUSABLE = 'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

const held = []; // { layer, returnTo, inert }, the newest last

const topLayer = () => held.at(-1)?.layer ?? null;

function setBackgroundInert(inert) {
  for (const id of BACKGROUND_IDS) {
    const element = document.getElementById(id);
    if (element) element.inert = inert;
  }
}

// The layer's controls a user can reach now: enabled and rendered.
function focusableIn(layer) {
  return [...layer.querySelectorAll(FOCUSABLE)].filter(
    (element) => !element.disabled && !element.hidden && element.getClientRects().length > 0,
  );
}

// Focus on `target`, or else the layer's first control, or else the layer itself.
export function focusInto(layer, target = null) {
  const into = target ?? focusableIn(layer)[0];
  if (into) into.focus();
  else {
    if (!layer.hasAttribute('tabindex')) layer.tabIndex = -1;
    layer.focus();
  }
}

export function holdFocus(layer, target = null, { inert = true } = {}) {
  if (!layer) return;
  if (topLayer() !== layer) {
    const active = document.activeElement;
    held.push({ layer, returnTo: active && active !== document.body ? active : null, inert });
  }
  setBackgroundInert(held.some((entry) => entry.inert));
  focusInto(layer, target);
}

export function releaseFocus(layer) {
  const at = held.findIndex((entry) => entry.layer === layer);
  if (at < 0) return;
  const [{ returnTo }] = held.splice(at, 1);
  setBackgroundInert(held.some((entry) => entry.inert));
  if (held.length > 0) return;
  if (layer.contains(document.activeElement) || document.activeElement === document.body) {
    if (returnTo?.isConnected) returnTo.focus();
    else document.activeElement?.blur?.();
  }
}

export function wireModalFocus() {
  document.addEventListener('keydown', (event) => {
    const layer = topLayer();
    if (!layer || event.key !== 'Tab') return;
    const controls = focusableIn(layer);
    if (controls.length === 0) {
      event.preventDefault();
      return;
    }
    const at = controls.indexOf(document.activeElement);
    const last = controls.length - 1;
    if (event.shiftKey && at <= 0) {
      event.preventDefault();
      controls[last].focus();
    } else if (!event.shiftKey && (at === last || at < 0)) {
      event.preventDefault();
      controls[0].focus();
    }
  });
  // Focus that lands behind the layer anyway (a click on a non-inert spot) is brought back.
  document.addEventListener('focusin', (event) => {
    const layer = topLayer();
    if (layer && !layer.contains(event.target)) focusInto(layer);
  });
}
