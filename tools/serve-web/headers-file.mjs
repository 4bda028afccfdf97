// Reads a "_headers" file (a path pattern on its own line, then its headers indented as
// "Name: value") and says which headers a path gets: those of every matching rule, in order.
// "*" in a pattern matches any characters, "/" included.

export function parseHeadersFile(text) {
  const rules = [];
  let current = null;
  text.split(/\r?\n/).forEach((line, index) => {
    if (line.trim() === '' || line.trimStart().startsWith('#')) return;
    if (!/^\s/.test(line)) {
      if (!line.startsWith('/')) throw new Error(`headers file, line ${index + 1}: a path must start with "/"`);
      current = { pattern: line.trim(), match: patternMatcher(line.trim()), headers: {} };
      rules.push(current);
      return;
    }
    const colon = line.indexOf(':');
    if (!current || colon < 0) throw new Error(`headers file, line ${index + 1}: expected "Name: value" under a path`);
    current.headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
  });
  return rules;
}

function patternMatcher(pattern) {
  const source = pattern.split('*').map((part) => part.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*');
  const expression = new RegExp(`^${source}$`);
  return (urlPath) => expression.test(urlPath);
}

// urlPath: the request's path relative to the served folder, starting with "/".
export function headersFor(rules, urlPath) {
  const headers = {};
  for (const rule of rules) if (rule.match(urlPath)) Object.assign(headers, rule.headers);
  return headers;
}
