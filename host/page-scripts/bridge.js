// The page's half of the host bridge. Requests and replies travel as DOM events carrying JSON
// text to and from the relay, which runs in a script world of its own: only that world can reach
// the host, so a frame the host did not load never can.
(() => {
  'use strict';
  const REQUEST_EVENT = 'qingribu-bridge-request';
  const REPLY_EVENT = 'qingribu-bridge-reply';
  const HELLO_EVENT = 'qingribu-bridge-hello';
  const READY_EVENT = 'qingribu-relay-ready';
  const pending = new Map();
  const queued = [];
  let relayReady = false;
  let lastId = 0;

  const send = (request) =>
    document.dispatchEvent(new CustomEvent(REQUEST_EVENT, { detail: request }));

  // The relay may start before or after this script: requests wait until it has said it listens.
  document.addEventListener(READY_EVENT, () => {
    relayReady = true;
    queued.splice(0).forEach(send);
  });

  document.addEventListener(REPLY_EVENT, (event) => {
    let reply;
    try {
      reply = JSON.parse(event.detail);
    } catch {
      return;
    }
    const waiting = reply && pending.get(reply.id);
    if (!waiting) return;
    pending.delete(reply.id);
    if (reply.ok) waiting.resolve(reply.result);
    else waiting.reject(reply.error);
  });

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      let request;
      const id = ++lastId;
      try {
        // A function or a Symbol encodes as undefined rather than throwing; a BigInt or a cycle
        // throws. Either way the command cannot be sent, and the caller must hear why.
        const encoded = JSON.stringify(args ?? {});
        if (typeof encoded !== 'string') throw new TypeError(`${typeof args} cannot be encoded as JSON`);
        request = JSON.stringify({ id, cmd: String(cmd), args: encoded });
      } catch (error) {
        const reason = String(error && error.message ? error.message : error);
        reject(`${String(cmd)}: the arguments cannot be sent: ${reason}`);
        return;
      }
      pending.set(id, { resolve, reject });
      if (relayReady) send(request);
      else queued.push(request);
    });
  }

  document.dispatchEvent(new CustomEvent(HELLO_EVENT));

  const fixed = (value) => ({ value, writable: false, enumerable: false, configurable: false });
  Object.defineProperty(window, 'qingribuBridge', fixed(Object.freeze({ invoke })));
  Object.defineProperty(
    window,
    'qingribu',
    fixed(
      Object.freeze({
        host: 'gtk',
        app: Object.freeze({ getVersion: () => invoke('plugin:app|version') }),
      }),
    ),
  );
})();
