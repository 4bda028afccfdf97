// axe-core's WCAG 2.0/2.1/2.2 A and AA rules, run inside a page. The source is injected from the
// pinned npm package, so the page under test carries no checker of its own.
import { createRequire } from 'node:module';

const AXE_SOURCE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
export const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'];

// One line per failing element: "view: rule (impact) target — what failed".
export async function axeViolations(page, view) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ path: AXE_SOURCE });
  const result = await page.evaluate(
    (tags) => window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] }),
    WCAG_TAGS,
  );
  const lines = [];
  for (const rule of result.violations) {
    for (const node of rule.nodes) {
      const why = [...node.any, ...node.all, ...node.none].map((check) => check.message).join('; ');
      lines.push(`${view}: ${rule.id} (${rule.impact}) ${node.target.join(' ')} — ${why}`);
    }
  }
  return lines;
}
