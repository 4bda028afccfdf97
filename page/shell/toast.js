// A short message that fades in at the bottom of the window and goes away by itself. It is a
// polite live region of its own, so a screen reader speaks it once, where it appears.
const DEFAULT_DURATION_MS = 1600;
const FADE_MS = 250;

const TOAST_STYLE = {
  position: 'fixed',
  left: '50%',
  bottom: '80px',
  transform: 'translateX(-50%)',
  background: 'rgba(0,0,0,.8)',
  color: '#fff',
  padding: '10px 16px',
  borderRadius: '10px',
  fontSize: '14px',
  zIndex: '9999',
  opacity: '0',
  transition: 'opacity .2s',
  pointerEvents: 'none',
};

export function showToast(text, duration) {
  const toast = document.createElement('div');
  toast.textContent = String(text ?? '');
  Object.assign(toast.style, TOAST_STYLE);
  toast.setAttribute('role', 'status');
  toast.setAttribute('aria-live', 'polite');
  toast.setAttribute('aria-atomic', 'true');
  document.body.appendChild(toast);
  requestAnimationFrame(() => {
    toast.style.opacity = '1';
  });
  setTimeout(() => {
    toast.style.opacity = '0';
    setTimeout(() => {
      if (toast.parentNode) toast.remove();
    }, FADE_MS);
  }, duration || DEFAULT_DURATION_MS);
  return toast;
}
