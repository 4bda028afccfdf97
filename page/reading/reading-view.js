// The reading tab, redrawn whole from the records: plans in progress with their bars, finished
// books, the book select of the entry form (rebuilt only by its own rule) and the log list.
// Drawing finishes the plans whose log has reached their total.
import { AppState } from '../records/app-state.js';
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';
import { getTextTable } from '../foundation/text-table.js';
import { finishPlan, updatePlanEverywhere } from './plan-update.js';
import { amountText, bookOf, plansById } from './reading-log.js';
import { logIndexOf, shownLogOf } from './log-index.js';
import { readingProgress, unitLabel } from './reading-progress.js';
import { moreButtonHtml } from '../shell/more-button.js';
import { patchRows } from '../frames/patch-rows.js';
import { LIST_ITEM, ROW_GROUP, markList } from '../shell/list-role.js';
import { renderReadingPace } from './pace-view.js';

const NO_PLANS_IN_PROGRESS = '还没有在读书，去设置页添加阅读计划吧～ 📚';
const NO_LOG = '还没有记录';
// The log shows its newest entries a page at a time: years of entries would otherwise cost every
// drawing of the tab. "显示更多" adds the next page; the export still holds every entry.
export const LOG_PAGE = 30;

function byId(id) {
  return document.getElementById(id);
}

// A daily or total goal as shown: "-" when empty or 0.
export function goalText(value) {
  const text = asText(value);
  return text === '' || Number(text) === 0 ? '-' : text;
}

// Every plan record with its progress; automatic finishes are applied and stored on the way.
function plansWithProgress(plans, log) {
  const index = logIndexOf(log);
  const out = [];
  for (const plan of Array.isArray(plans) ? plans : []) {
    if (!isRecord(plan)) continue;
    const { progress, finish } = readingProgress(plan, log, index);
    if (finish) updatePlanEverywhere(plan.id, (copy) => finishPlan(copy, finish.finishDate), plan);
    out.push({ plan, progress });
  }
  return out;
}

function inProgressItem({ plan, progress }) {
  const unit = unitLabel(plan.mode);
  return (
    `<div class="rn-item" ${LIST_ITEM}><div class="rn-head">` +
    `<span class="rn-name">📖 ${escapeHtml(asText(plan.name))}</span>` +
    `<span class="rn-meta">${progress.read} / ${progress.total} ${unit}（${progress.pct}%）</span></div>` +
    `<div class="progress"><div class="progress-fill" style="width:${progress.pct}%"></div></div>` +
    `<div class="rn-sub">每日目标 ${escapeHtml(goalText(plan.daily))}${unit} · ` +
    `总目标 ${escapeHtml(goalText(plan.total))}${unit} ` +
    `<button type="button" class="rn-done-btn" data-markdone="${escapeHtml(asText(plan.id))}" ` +
    `aria-label="✅ 标读完：${escapeHtml(asText(plan.name))}">✅ 标读完</button>` +
    '</div></div>'
  );
}

function finishedCard({ plan, progress }) {
  return (
    `<div class="done-card" ${LIST_ITEM}><div class="done-name">` +
    `🎉 ${escapeHtml(asText(plan.name))} ` +
    `<button type="button" class="done-undo" data-unmark="${escapeHtml(asText(plan.id))}" ` +
    `aria-label="↩ 撤标：${escapeHtml(asText(plan.name))}">↩ 撤标</button></div>` +
    `<div class="done-meta">起：${escapeHtml(progress.startDate || '-')}<br>` +
    `止：${escapeHtml(progress.finishDate || '-')}<br>耗时：${progress.days} 天</div></div>`
  );
}

// Rebuilt at its first drawing and whenever the number of plans in progress changes; otherwise
// the old options stay, even when a plan was renamed or replaced.
function renderBookSelect(select, inProgress) {
  if (select.dataset.built === '1' && select.options.length === inProgress.length + 1) return;
  const chosen = select.value;
  select.innerHTML =
    '<option value="">选择书名</option>' +
    inProgress
      .map(({ plan }) => `<option value="${escapeHtml(asText(plan.id))}">${escapeHtml(asText(plan.name))}</option>`)
      .join('');
  select.value = inProgress.some(({ plan }) => asText(plan.id) === chosen) ? chosen : '';
  select.dataset.built = '1';
}

// A row's delete button gets its position in the shown order once the row is in the list (see
// numberLogRows), so an entry added above leaves the mark-up of the rows below it as it was.
// The delete button's name says which entry, as the row does on screen.
function logRow(entry, plans) {
  const book = bookOf(entry, plans);
  const date = escapeHtml(asText(entry.date).slice(5));
  const amount = `+${escapeHtml(amountText(entry))}${book.unit}`;
  return (
    `<div class="read-log-item" ${ROW_GROUP}>` +
    `<span class="rl-date">${date}</span>` +
    `<span class="rl-book">${escapeHtml(book.name)}</span>` +
    `<span class="rl-amt">${amount}</span>` +
    `<button type="button" class="del" aria-label="删除这条记录：${date} ${escapeHtml(book.name)} ${amount}">✕</button></div>`
  );
}

function numberLogRows(list) {
  let position = 0;
  for (const row of list.children) {
    const button = row.classList.contains('read-log-item') ? row.lastElementChild : null;
    if (!button) continue;
    const text = String(position);
    if (button.getAttribute('data-logidx') !== text) button.setAttribute('data-logidx', text);
    position += 1;
  }
}

// How many of the newest entries the list shows; grows by a page with each "显示更多" and
// stays while the page is open, so a redraw after a change keeps the rows the user opened.
let shownCount = LOG_PAGE;

function moreButton(shown, total) {
  return moreButtonHtml('data-logmore', shown, total);
}

function renderReadLog() {
  const list = byId('readLogList');
  if (!list) return;
  const rows = shownLogOf(AppState.reading);
  if (rows.length === 0) {
    patchRows(list, [`<div class="empty">${NO_LOG}</div>`]);
    return;
  }
  const plans = plansById(AppState.readingPlans);
  const shown = Math.min(shownCount, rows.length);
  const html = [];
  for (let position = 0; position < shown; position += 1) html.push(logRow(rows[position], plans));
  if (shown < rows.length) html.push(moreButton(shown, rows.length));
  patchRows(list, html);
  numberLogRows(list);
}

// The next page of older entries below the shown ones; the rows already shown stay as they are.
export function showMoreLog() {
  shownCount = Math.min(shownCount, shownLogOf(AppState.reading).length) + LOG_PAGE;
  renderReadLog();
}

// Tests and a fresh page: back to the first page.
export function resetShownLog() {
  shownCount = LOG_PAGE;
}

export function renderReadingTab() {
  const all = plansWithProgress(AppState.readingPlans, AppState.reading);
  const inProgress = all.filter(({ progress }) => !progress.done);
  const finished = all.filter(({ progress }) => progress.done);

  const select = byId('readBook');
  if (select) renderBookSelect(select, inProgress);
  const now = byId('readingNow');
  if (now) {
    markList(now, inProgress.length > 0);
    patchRows(now, inProgress.length ? inProgress.map(inProgressItem) : [`<div class="empty">${NO_PLANS_IN_PROGRESS}</div>`]);
  }
  const done = byId('readingDone');
  if (done) {
    markList(done, finished.length > 0);
    patchRows(done, finished.length ? finished.map(finishedCard) : [`<div class="empty">${escapeHtml(getTextTable().readEmpty)}</div>`]);
  }
  const tag = byId('doneCountTag');
  if (tag) tag.textContent = `${finished.length} 本`;
  renderReadingPace(inProgress, AppState.reading, AppState.readingPlans);
  renderReadLog();
}
