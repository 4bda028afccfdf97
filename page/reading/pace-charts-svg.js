// The reading charts as SVG mark-up: a plan's line of the amount read against its pace, and the
// amount read per week as bars. Pure: the figures from reading-pace.js in, mark-up out. Each chart
// carries its text: the line one name for the whole picture, the bars a hidden table.
import { escapeHtml } from '../foundation/escape.js';
import { paceWords, shortUnit } from './reading-pace.js';

const LINE = { width: 300, height: 100, left: 4, right: 6, top: 14, bottom: 16 };
const BARS = { width: 320, height: 120, top: 16, bottom: 18 };

const round = (n) => Math.round(n * 10) / 10;

function paceText(name, pace, mode) {
  const unit = shortUnit(mode);
  const planned = pace.expected === null ? '' : `，按计划应读 ${Math.round(pace.expected)} ${unit}`;
  return `《${name}》${pace.startDate} 至 ${pace.endDate}：已读 ${Math.round(pace.read)} ${unit}${planned}，${paceWords(pace, mode)}`;
}

// The line runs from the start day (x 0) to the end of the end day (x = days); the plan line
// rises by the daily amount and stays level once it reaches the total.
export function paceLineSvg(name, pace, mode) {
  const { width, height, left, right, top, bottom } = LINE;
  const span = Math.max(pace.days, 1);
  const top_ = Math.max(pace.expected ?? 0, pace.read, 1);
  const x = (day) => round(left + (Math.min(day, span) / span) * (width - left - right));
  const y = (value) => round(top + (1 - value / top_) * (height - top - bottom));
  const read = [[0, pace.base], ...pace.points.map(([at, sum]) => [at + 1, sum]), [span, pace.read]];
  let plan = '';
  if (pace.expected !== null && pace.days > 0) {
    const corner = pace.total > 0 && pace.daily > 0 ? Math.min(span, pace.total / pace.daily) : span;
    const cornerValue = Math.min(pace.expected, pace.daily * corner);
    plan = `<polyline class="pace-plan" points="${x(0)},${y(0)} ${x(corner)},${y(cornerValue)} ${x(span)},${y(pace.expected)}"/>`;
  }
  const unit = shortUnit(mode);
  return (
    `<svg class="pace-svg" viewBox="0 0 ${width} ${height}" role="img" aria-label="${escapeHtml(paceText(name, pace, mode))}">` +
    `<line class="pace-axis" x1="${left}" y1="${height - bottom}" x2="${width - right}" y2="${height - bottom}"/>` +
    plan +
    `<polyline class="pace-read" points="${read.map(([day, value]) => `${x(day)},${y(value)}`).join(' ')}"/>` +
    `<circle class="pace-dot" cx="${x(span)}" cy="${y(pace.read)}" r="3"/>` +
    `<g class="pace-labels" aria-hidden="true"><text x="${left}" y="10">${Math.round(top_)} ${unit}</text>` +
    `<text x="${left}" y="${height - 3}">${pace.startDate.slice(5)}</text>` +
    `<text x="${width - right}" y="${height - 3}" text-anchor="end">${pace.endDate.slice(5)}</text></g></svg>`
  );
}

function weekLabel(monday) {
  return `${Number(monday.slice(5, 7))}.${Number(monday.slice(8, 10))}`;
}

const UNIT_NAMES = { pages: '页', chapters: '章', time: '分钟' };

// One chart per unit read in these weeks, each one element of mark-up, so that a redraw keeps the
// charts that did not change; the picture is hidden from screen readers, which read the table
// beside it.
export function weeklyBarsHtml(weekly) {
  if (weekly.units.length === 0) return ['<div class="empty">最近八周还没有阅读记录</div>'];
  return weekly.units.map((unit) => unitBars(weekly.weeks, unit));
}

function unitBars(weeks, unit) {
  const { width, height, top, bottom } = BARS;
  const slot = width / weeks.length;
  const most = Math.max(1, ...weeks.map((week) => week.sums[unit]));
  const bars = weeks
    .map((week, i) => {
      const value = week.sums[unit];
      const barHeight = round(((height - top - bottom) * value) / most);
      const x = round(i * slot + slot * 0.2);
      const middle = round(i * slot + slot / 2);
      const barTop = round(height - bottom - barHeight);
      return (
        `<rect class="week-bar${i === weeks.length - 1 ? ' this-week' : ''}" x="${x}" y="${barTop}" width="${round(slot * 0.6)}" height="${barHeight}" rx="3"/>` +
        (value > 0 ? `<text x="${middle}" y="${round(barTop - 3)}" text-anchor="middle">${round(value)}</text>` : '') +
        `<text x="${middle}" y="${height - 4}" text-anchor="middle">${weekLabel(week.monday)}</text>`
      );
    })
    .join('');
  const name = UNIT_NAMES[unit];
  const rows = weeks.map((week) => `<tr><th scope="row">${weekLabel(week.monday)} 起的一周</th><td>${round(week.sums[unit])} ${name}</td></tr>`).join('');
  return (
    `<figure class="week-chart"><figcaption>单位：${name}</figcaption>` +
    `<svg class="bars-svg" viewBox="0 0 ${width} ${height}" aria-hidden="true">${bars}</svg>` +
    `<table class="sr-only"><caption>最近八周每周阅读量（${name}）</caption>` +
    `<thead><tr><th scope="col">周</th><th scope="col">读了</th></tr></thead><tbody>${rows}</tbody></table></figure>`
  );
}
