// The tests' own fault-injecting proxy (not a real server): plain HTTP on 127.0.0.1, forwarding
// each request to `target` (an http:// address, e.g. the test Apache) unless a fault is set.
// Faults, each optionally limited to one method:
//   none            forward
//   stall           read the request, never answer
//   status:<n>      answer <n> itself, without asking the target
//   cut-upload      forward the first half of a request body, then cut both connections
//   redirect:<url>  answer 307 with Location <url> + the request's path
//   offline         refuse connections (the port closes); with a method: drop that method's requests
// The answers of its own carry CORS headers for the request's origin, so a page can read them as it
// would the server's; a CORS preflight (OPTIONS with Access-Control-Request-Method) passes through
// unless the fault names OPTIONS or closes the connection (stall, offline).
import { createServer, request as httpRequest } from 'node:http';

function corsHeaders(req) {
  const origin = req.headers.origin;
  return origin ? { 'access-control-allow-origin': origin, 'access-control-expose-headers': 'ETag', vary: 'Origin' } : {};
}

function parseFault(fault) {
  if (fault === 'none' || fault === 'stall' || fault === 'cut-upload' || fault === 'offline') return { kind: fault, name: fault };
  const status = /^status:(\d{3})$/.exec(fault);
  if (status) return { kind: 'status', name: fault, status: Number(status[1]) };
  const redirect = /^redirect:(https?:\/\/.+)$/.exec(fault);
  if (redirect) return { kind: 'redirect', name: fault, to: redirect[1].replace(/\/$/, '') };
  throw new Error(`fault-proxy: unknown fault ${JSON.stringify(fault)}`);
}

/**
 * Gives back {url (the proxy's address with the target's path), origin, port, set(fault, {method}),
 * requests (log: {method, path, status, fault}; status null when none was sent), stop()}.
 */
export async function startFaultProxy({ target }) {
  const targetUrl = new URL(target);
  if (targetUrl.protocol !== 'http:') throw new Error('fault-proxy: the target must be http://');
  const requests = [];
  const sockets = new Set();
  let current = { kind: 'none', name: 'none' };
  let method = null;
  let port = 0;
  let origin = '';

  const server = createServer((req, res) => {
    const entry = { method: req.method, path: req.url, status: null, fault: 'none' };
    requests.push(entry);
    const preflight = req.method === 'OPTIONS' && req.headers['access-control-request-method'];
    const applies = (method ? req.method === method : true) &&
      (!preflight || method === 'OPTIONS' || current.kind === 'stall' || current.kind === 'offline');
    const fault = applies ? current : { kind: 'none', name: 'none' };
    entry.fault = fault.name;

    if (fault.kind === 'stall') {
      req.resume();
      return;
    }
    if (fault.kind === 'offline') {
      req.socket.destroy();
      return;
    }
    if (fault.kind === 'status' || fault.kind === 'redirect') {
      req.resume();
      req.on('end', () => {
        const headers = { ...corsHeaders(req), 'content-type': 'text/plain', connection: 'close' };
        if (fault.kind === 'redirect') headers.location = `${fault.to}${req.url}`;
        entry.status = fault.kind === 'redirect' ? 307 : fault.status;
        res.writeHead(entry.status, headers);
        res.end(`fault-proxy: ${fault.name}\n`);
      });
      return;
    }

    // Forward. The target checks that a MOVE's Destination is on itself, so it is told its own address.
    const headers = { ...req.headers, host: targetUrl.host };
    if (headers.destination?.startsWith(origin)) headers.destination = targetUrl.origin + headers.destination.slice(origin.length);
    const upstream = httpRequest({ host: targetUrl.hostname, port: targetUrl.port, method: req.method, path: req.url, headers });
    upstream.on('error', () => {
      if (!res.headersSent) {
        entry.status = 502;
        res.writeHead(502, corsHeaders(req));
      }
      res.destroy();
    });
    upstream.on('response', (answer) => {
      entry.status = answer.statusCode;
      const back = { ...answer.headers };
      if (back.location?.startsWith(targetUrl.origin)) back.location = origin + back.location.slice(targetUrl.origin.length);
      res.writeHead(answer.statusCode, back);
      answer.pipe(res);
    });

    const length = Number(req.headers['content-length'] || 0);
    const hasBody = length > 0 || req.headers['transfer-encoding'];
    if (fault.kind !== 'cut-upload' || !hasBody) entry.fault = 'none';
    if (fault.kind === 'cut-upload' && hasBody) {
      // Half of what the client sends reaches the target; then both connections drop, as when a
      // link goes down in the middle of an upload.
      const limit = length > 0 ? Math.floor(length / 2) : 1024;
      let sent = 0;
      req.on('data', (chunk) => {
        if (sent >= limit) return;
        const part = chunk.subarray(0, limit - sent);
        sent += part.length;
        upstream.write(part);
        if (sent >= limit) {
          upstream.destroy();
          req.socket.destroy();
        }
      });
      req.on('end', () => {
        upstream.destroy();
        req.socket.destroy();
      });
      return;
    }
    req.pipe(upstream);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  const listen = (wanted) =>
    new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(wanted, '127.0.0.1', () => {
        server.off('error', reject);
        resolve(server.address().port);
      });
    });
  const close = () =>
    new Promise((resolve) => {
      if (!server.listening) return resolve();
      server.close(() => resolve());
      for (const socket of sockets) socket.destroy();
    });

  port = await listen(0);
  origin = `http://127.0.0.1:${port}`;
  return {
    url: `${origin}${targetUrl.pathname}`,
    origin,
    port,
    requests,
    /** Sets the fault for the requests from now on; {method} limits it to that method. */
    async set(fault, { method: only = null } = {}) {
      const next = parseFault(fault);
      // Each request meets the fault set when it arrives, so connections kept alive stay open
      // (closing them would fail a client's next request for a reason of the proxy's own) —
      // except when the whole server goes offline.
      if (next.kind === 'offline' && !only) await close();
      else if (!server.listening) await listen(port);
      current = next;
      method = only;
    },
    async stop() {
      await close();
    },
  };
}
