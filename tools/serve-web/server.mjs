#!/usr/bin/env node
// Serves the built web edition on loopback with the headers of its "_headers" file.
//   node tools/serve-web/server.mjs --root out/web [--port 8080] [--base /]
import { existsSync } from 'node:fs';
import path from 'node:path';
import { serveWebFolder } from './static-server.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}

const root = path.resolve(option('--root', 'out/web'));
const portText = option('--port', '8080');
const base = option('--base', '/');
const port = Number(portText);
if (!/^\d+$/.test(portText) || port < 1 || port > 65535) {
  console.error(`serve-web: --port wants a number from 1 to 65535, not '${portText}'`);
  process.exit(2);
}
if (!existsSync(path.join(root, 'index.html'))) {
  console.error(`serve-web: ${root} holds no web edition; build it first: scripts/build.sh web`);
  process.exit(1);
}
try {
  const { url } = await serveWebFolder({ root, base, port });
  console.log(`晴日簿 web edition: ${url}  (Ctrl+C stops)`);
} catch (error) {
  console.error(`serve-web: cannot listen on 127.0.0.1:${port}: ${error.message}`);
  process.exit(1);
}
