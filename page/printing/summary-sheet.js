// The summer report's block of the print sheet: one A4 page with the name and dates, the
// calendar of the holiday, the streaks, what was read and finished, and the milestones reached.
import { calendarSvg, figuresHtml, periodTitle } from '../daily/holiday-calendar-svg.js';
import { escapeHtml } from '../foundation/escape.js';
import { summerSummary } from './summer-summary.js';

// Longer lists would not leave the report on one page.
export const LIST_ROWS = 10;

const READ_UNITS = [['pages', '页'], ['chapters', '章'], ['time', '分钟']];

function listTable(head, rows, empty) {
  if (rows.length === 0) return `<p class="pm-note">${empty}</p>`;
  const shown = rows.slice(0, LIST_ROWS);
  const cells = (row, tag) => `<tr>${row.map((cell) => `<${tag}>${escapeHtml(String(cell))}</${tag}>`).join('')}</tr>`;
  const more = rows.length > shown.length ? `<p class="pm-note">另有 ${rows.length - shown.length} 项未列出</p>` : '';
  return `<table class="pm-table"><thead>${cells(head, 'th')}</thead><tbody>${shown.map((row) => cells(row, 'td')).join('')}</tbody></table>${more}`;
}

const LEGEND =
  '<div class="cal-legend" aria-hidden="true">没做<i class="cal-l0"></i><i class="cal-l1"></i><i class="cal-l2"></i>' +
  '<i class="cal-l3"></i><i class="cal-l4"></i>全做完<i class="cal-l0 cal-today"></i>今天</div>';

export function summaryBlock(records, today, todayText) {
  const { name, calendar, read, finished, milestones } = summerSummary(records, today);
  const { from, to } = calendar.period;
  const readText = READ_UNITS.filter(([unit]) => read[unit] > 0).map(([unit, label]) => `${read[unit]} ${label}`);
  return (
    '<div class="pm-block pm-summary">' +
    `<h2 class="pm-title">${escapeHtml(name)} 的暑假总结</h2>` +
    `<p class="pm-dates">${from} 至 ${to} · 共 ${calendar.days.length} 天 · ${calendar.checkInDays} 天有打卡</p>` +
    `<div class="pm-cal">${calendarSvg(calendar.days, { today: todayText, title: periodTitle(calendar), interactive: false })}</div>` +
    LEGEND +
    `<dl class="cal-figures pm-figures">${figuresHtml(calendar)}</dl>` +
    '<h3 class="pm-sub">📚 阅读</h3>' +
    `<p class="pm-note">${readText.length ? `这段时间共读了 ${readText.join(' · ')}` : '这段时间还没有阅读记录'}</p>` +
    listTable(['读完的书', '读完日期', '耗时'], finished.map((book) => [book.name, book.finishDate, `${book.days} 天`]), '这段时间还没有读完的书') +
    '<h3 class="pm-sub">🎯 达成的里程碑</h3>' +
    listTable(['日期', '目标'], milestones.map((m) => [m.date, m.name]), '还没有达成的里程碑') +
    '</div>'
  );
}
