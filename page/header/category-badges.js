// The header's category badges: each category's share of the day (the draft's schedule while a
// settings draft exists).
import { categories } from '../foundation/categories.js';
import { escapeHtml } from '../foundation/escape.js';
import { categoryShares } from '../foundation/schedule-math.js';
import { shownRecords } from '../records/draft.js';

function categoryBadgesHtml(shares) {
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
  element.innerHTML = categoryBadgesHtml(categoryShares(shownRecords().schedule));
}
