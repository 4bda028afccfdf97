// The header's category badges: each category's share of the day (the draft's schedule while a
// settings draft exists). Shares come through the view hooks, so the foundation needs no import
// from the daily views.
import { AppState, getDraft } from './app-state.js';
import { categories } from './categories.js';
import { escapeHtml } from './escape.js';
import { viewHooks } from './view-hooks.js';

export function categoryBadgesHtml(shares) {
  const shareOf = new Map((Array.isArray(shares) ? shares : []).map((item) => [item?.id, item?.share]));
  return categories
    .map(({ id, color }) => {
      const share = shareOf.get(id) ?? 0;
      const style = `background:${color}33;color:#fff;border:1px solid ${color}80`;
      return `<span class="cat-badge" style="${style}">${escapeHtml(id + share + '%')}</span>`;
    })
    .join('');
}

export function renderCategoryBadges() {
  const element = document.getElementById('catBadges');
  if (!element) return;
  const draft = getDraft();
  element.innerHTML = categoryBadgesHtml(viewHooks().categoryShares(draft ? draft.schedule : AppState.schedule));
}
