// Test elements put into the running page. They sit in a fixed box above everything else
// (the welcome guide included), so WebDriver clicks reach them like a user's would.
import { evaluate } from './app.mjs';

/** Replaces the fixture box's content with `html` (empty: the box goes, so screenshots show only
 * the page); returns nothing. */
export async function showFixture(driver, html) {
  await evaluate(
    driver,
    (markup) => {
      let box = document.getElementById('e2eFixture');
      if (markup === '') {
        box?.remove();
        return;
      }
      if (!box) {
        box = document.createElement('div');
        box.id = 'e2eFixture';
        box.style.cssText =
          'position:fixed;top:0;left:0;z-index:2147483647;background:#fff;padding:8px;font-size:16px';
        document.body.appendChild(box);
      }
      box.innerHTML = markup;
    },
    html,
  );
}

/** Points the link with id `id` at a new in-memory file (a blob address) holding `text`. */
export async function setBlobLink(driver, id, text, type = 'application/json') {
  await evaluate(
    driver,
    (linkId, body, mime) => {
      const link = document.getElementById(linkId);
      link.href = URL.createObjectURL(new Blob([body], { type: mime }));
    },
    id,
    text,
    type,
  );
}
