// A short message that fades in at the bottom of the window and goes away by itself; a screen
// reader speaks it through the page's live region.
import { announce } from './announce.js';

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
  toast.setAttribute('aria-hidden', 'true');
  document.body.appendChild(toast);
  announce(toast.textContent);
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
