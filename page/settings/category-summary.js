// The settings page's category bar and legend (mark-up), over the given schedule or the stored one.
import { AppState } from '../records/app-state.js';
import { escapeHtml } from '../foundation/escape.js';
import { summaryShares } from '../foundation/schedule-math.js';

export function categorySummary(schedule = AppState.schedule) {
  const shares = summaryShares(schedule);
  const segments = shares
    .filter((item) => item.share > 0)
    .map(
      (item) =>
        `<div class="cat-seg" style="width:${item.share}%;background:${escapeHtml(item.color)}" ` +
        `title="${escapeHtml(item.label)} ${item.share}%"></div>`,
    )
    .join('');
  const chips = shares
    .map(
      (item) =>
        `<span class="cat-chip"><i class="cat-chip-dot" style="background:${escapeHtml(item.color)}"></i>` +
        `${escapeHtml(item.label)} ${item.share}%</span>`,
    )
    .join('');
  return `<div class="cat-summary"><div class="cat-bar">${segments}</div><div class="cat-legend">${chips}</div></div>`;
}
