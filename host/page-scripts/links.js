// Opens links meant for a new window (target "_blank") with the desktop's default handler
// instead of navigating the app's only window.
(() => {
  'use strict';
  const { invoke } = window.qingribuBridge;
  const SCHEMES = ['http://', 'https://', 'mailto:', 'tel:'];

  function onClick(event) {
    let element = event.target;
    while (element && !(element.nodeType === Node.ELEMENT_NODE && element.localName === 'a')) {
      element = element.parentElement;
    }
    if (!element) return;
    const { href, target } = element;
    if (typeof href !== 'string' || href === '' || target !== '_blank') return;
    if (!SCHEMES.some((scheme) => href.startsWith(scheme))) return;
    invoke('plugin:shell|open', { path: href }).catch(() => {});
    event.preventDefault();
  }

  function install() {
    if (document.body) document.body.addEventListener('click', onClick);
  }

  if (document.readyState === 'interactive' || document.readyState === 'complete') install();
  else document.addEventListener('DOMContentLoaded', install, true);
})();
