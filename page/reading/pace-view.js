// The reading tab's card of reading against the plan: for each plan in progress its line and the
// words "提前 12 页" / "落后 3 章", and the amount read per week in the last eight weeks.
import { now } from '../foundation/clock.js';
import { escapeHtml } from '../foundation/escape.js';
import { asText } from '../foundation/record-values.js';
import { paceLineSvg, weeklyBarsHtml } from './pace-charts-svg.js';
import { entriesByBook, paceWords, planPace, weeklySums } from './reading-pace.js';
import { plansById } from './reading-log.js';
import { patchRows } from '../frames/patch-rows.js';

const LEGEND = '<div class="pace-legend" aria-hidden="true"><i class="pace-key-read"></i>实际<i class="pace-key-plan"></i>计划</div>';
const NO_PACE = '在读的书有了开始日期和每日目标，就能在这里看到进度和计划的对比';

function paceItem({ plan, progress }, byBook, today) {
  const pace = planPace(plan, progress, byBook.get(asText(plan.id)) ?? [], today);
  if (!pace) return '';
  const name = asText(plan.name);
  const words = paceWords(pace, plan.mode);
  const state = pace.diff === null || pace.days === 0 ? '' : pace.diff < 0 ? ' behind' : ' ahead';
  return (
    '<div class="pace-item"><div class="pace-head">' +
    `<span class="pace-name">${escapeHtml(name)}</span><span class="pace-words${state}">${escapeHtml(words)}</span></div>` +
    paceLineSvg(name, pace, plan.mode) +
    '</div>'
  );
}

// `inProgress`: the plans in progress with their progress, as the tab computed them.
export function renderReadingPace(inProgress, log, plans) {
  const today = now();
  const list = document.getElementById('readingPace');
  if (list) {
    const byBook = entriesByBook(log);
    const items = inProgress.map((entry) => paceItem(entry, byBook, today)).filter(Boolean);
    // Only the charts whose figures changed are drawn again (an entry changes one book's line).
    patchRows(list, items.length ? [LEGEND, ...items] : [`<div class="empty">${NO_PACE}</div>`]);
  }
  const weeks = document.getElementById('readingWeeks');
  if (weeks) patchRows(weeks, weeklyBarsHtml(weeklySums(log, plansById(plans), today)));
}
