// Applying a colour theme to the page, remembering it, and the header's theme buttons.
import { escapeHtml } from '../foundation/escape.js';
import { findTheme, themeProperties, themes } from '../foundation/themes.js';
import { storedThemeId } from '../records/persist.js';
import { storeTheme } from '../records/write.js';

// An id outside the table changes nothing and is not stored.
export function applyTheme(id) {
  const theme = findTheme(id);
  if (!theme) return;
  const rootStyle = document.documentElement.style;
  for (const [property, value] of themeProperties(theme)) rootStyle.setProperty(property, value);
  storeTheme(theme.id);
  for (const button of document.querySelectorAll('.theme-btn')) {
    button.classList.toggle('active', button.dataset.theme === theme.id);
    button.setAttribute('aria-pressed', String(button.dataset.theme === theme.id));
  }
  const header = document.querySelector('header');
  if (header) header.style.background = `linear-gradient(135deg,${theme.grad})`;
  for (const card of document.querySelectorAll('.card')) {
    card.style.outline = theme.highContrast ? '2px solid var(--accent)' : '';
    card.style.outlineOffset = theme.highContrast ? '1px' : '';
  }
}

export function renderThemeButtons() {
  const container = document.getElementById('themeBtns');
  if (!container) return;
  const current = storedThemeId();
  container.innerHTML = themes
    .map((theme) => {
      const active = theme.id === current ? ' active' : '';
      return (
        `<button type="button" class="theme-btn${active}" data-theme="${escapeHtml(theme.id)}"` +
        ` style="background:${escapeHtml(theme.accent)}" title="${escapeHtml(theme.label)}"` +
        ` aria-label="主题：${escapeHtml(theme.label)}" aria-pressed="${theme.id === current}"></button>`
      );
    })
    .join('');
}

// One listener on the whole document, so buttons drawn later work too.
export function wireThemeButtons() {
  document.addEventListener('click', (event) => {
    const button = event.target?.closest?.('.theme-btn');
    if (button) applyTheme(button.dataset.theme);
  });
}
