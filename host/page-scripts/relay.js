// Runs in the host's own script world: forwards the bridge's requests to the host's message
// handler, which exists only in this world, and hands each result or error back to the page.
(() => {
  'use strict';
  const REQUEST_EVENT = 'qingribu-bridge-request';
  const REPLY_EVENT = 'qingribu-bridge-reply';
  const HELLO_EVENT = 'qingribu-bridge-hello';
  const READY_EVENT = 'qingribu-relay-ready';
  const handler = window.webkit.messageHandlers.qingribuBridge;

  const errorText = (error) =>
    typeof error === 'string' ? error : String(error && error.message !== undefined ? error.message : error);

  document.addEventListener(REQUEST_EVENT, (event) => {
    let request;
    try {
      request = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (!request || typeof request !== 'object') return;
    const answer = (reply) =>
      document.dispatchEvent(
        new CustomEvent(REPLY_EVENT, { detail: JSON.stringify({ id: request.id, ...reply }) }),
      );
    // A request the host could not read still gets an answer, so its promise settles.
    if (typeof request.cmd !== 'string' || typeof request.args !== 'string') {
      answer({ ok: false, error: 'Malformed command' });
      return;
    }
    handler.postMessage({ cmd: request.cmd, args: request.args }).then(
      (result) => answer({ ok: true, result: result === undefined ? null : result }),
      (error) => answer({ ok: false, error: errorText(error) }),
    );
  });

  // Tells the bridge that requests can flow, now or when it asks (it may start after this).
  const announce = () => document.dispatchEvent(new CustomEvent(READY_EVENT));
  document.addEventListener(HELLO_EVENT, announce);
  announce();
})();
