// The headers a host sends with the web edition, written once: the content-security policy (also
// put into the document, for hosts that send no headers of their own) and the caching rules. The
// build writes them as out/web/_headers, in the "path pattern, then indented Name: value lines"
// form static hosts take; scripts/serve-web.sh reads the same file.

// Scripts, styles and images only from the app's own origin; no eval, no plugins, no frames, not
// framed by other sites. Inline style attributes stay allowed: the views colour their rows and bars
// with them, and a style attribute cannot run code. Connections also to any https address and to
// this machine's loopback: the family's own WebDAV server for sync lives wherever the family has
// it, and the page talks to no server the family did not type in.
export const POLICY_DIRECTIVES = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self' 'unsafe-inline'",
  "style-src-elem 'self'",
  "style-src-attr 'unsafe-inline'",
  "img-src 'self' data:",
  "font-src 'self'",
  "connect-src 'self' https: http://127.0.0.1:* http://localhost:*",
  "media-src 'self'",
  "worker-src 'self'",
  "manifest-src 'self'",
  "object-src 'none'",
  "frame-src 'none'",
  "base-uri 'self'",
  "form-action 'self'",
  "frame-ancestors 'none'",
];

// A policy in the document itself may not name the framing rule; browsers ignore it there.
const HEADER_ONLY = new Set(['frame-ancestors']);

export const CONTENT_SECURITY_POLICY = POLICY_DIRECTIVES.join('; ');
export const DOCUMENT_POLICY = POLICY_DIRECTIVES.filter((d) => !HEADER_ONLY.has(d.split(' ')[0])).join('; ');

const EVERY_FILE = {
  'Content-Security-Policy': CONTENT_SECURITY_POLICY,
  'X-Content-Type-Options': 'nosniff',
  'X-Frame-Options': 'DENY',
  'Referrer-Policy': 'no-referrer',
  'Permissions-Policy': 'camera=(), microphone=(), geolocation=(), payment=(), usb=()',
};
const ASK_EVERY_TIME = { 'Cache-Control': 'no-cache' };
const KEEP_A_YEAR = { 'Cache-Control': 'public, max-age=31536000, immutable' };

// Rules in order; a file takes the headers of every rule it matches. Only names made from the
// file's content (hashed) are kept long: everything else, the worker and the document first, is
// checked with the server on each use, so a new build is seen at once.
export function headerRules(hashedAssetPattern) {
  return [
    ['/*', EVERY_FILE],
    ['/', ASK_EVERY_TIME],
    ['/index.html', ASK_EVERY_TIME],
    ['/sw.js', ASK_EVERY_TIME],
    ['/manifest.json', ASK_EVERY_TIME],
    ['/favicon.ico', ASK_EVERY_TIME],
    ['/icons/*', ASK_EVERY_TIME],
    ['/assets/icons/*', ASK_EVERY_TIME],
    ['/assets/icon-*', ASK_EVERY_TIME],
    [hashedAssetPattern, KEEP_A_YEAR],
  ];
}

export function headersFileText(rules) {
  const lines = [
    '# Headers for the web edition of 晴日簿. Paths are relative to the folder holding this file;',
    '# a host serving it under a sub-path puts that path in front of each. "*" matches any characters.',
  ];
  for (const [pattern, headers] of rules) {
    lines.push('', pattern);
    for (const [name, value] of Object.entries(headers)) lines.push(`  ${name}: ${value}`);
  }
  return lines.join('\n') + '\n';
}
