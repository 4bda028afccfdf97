// Clicks, submissions and choices of the reading tab: mark done and undo, the entry form and its
// hint, deleting one entry, export and clearing the log.
import { AppState } from '../records/app-state.js';
import { STORAGE_KEYS } from '../records/keys.js';
import { update } from '../records/write.js';
import { onWritten } from '../records/write-outcome.js';
import { afterPaint } from '../frames/after-paint.js';
import { todayString } from '../foundation/dates.js';
import { guarded } from '../backups/backup-guard.js';
import { BACKUP_REASONS } from '../backups/backup-rules.js';
import { ENTRY_MESSAGES, entryProblem, wholeAmount } from './log-entry-rules.js';
import { asText, isRecord } from '../foundation/record-values.js';
import { downloadCsv } from './csv-export.js';
import { reopenPlan, updatePlanEverywhere } from './plan-update.js';
import { deleteEntryLike, deleteShownEntry, logCsv, plansById } from './reading-log.js';
import { amountRead, unitLabel } from './reading-progress.js';
import { goalText, renderReadingTab, showMoreLog } from './reading-view.js';
import { logAppended, logState, prepareLogForms, shownEntryDeleted, shownLogOf } from './log-index.js';

export const MESSAGES = Object.freeze({
  noBook: '请先在设置页添加阅读计划，并选择书名',
  ...ENTRY_MESSAGES,
  nothingToExport: '没有记录可导出',
  nothingToClear: '没有记录可清空',
  confirmClear: '确定清空全部阅读进度记录？\n（阅读计划不变，仅清空每日记录）',
});

const wired = new WeakSet();

function byId(id) {
  return document.getElementById(id);
}

function storedPlan(id) {
  return id === '' ? undefined : plansById(AppState.readingPlans).get(id);
}

function markPlanDone(planId) {
  if (!storedPlan(asText(planId))) return false;
  const today = todayString();
  updatePlanEverywhere(planId, (plan) => {
    plan.finishDate = today;
  });
  renderReadingTab();
  return true;
}

function undoPlanDone(planId) {
  const plan = storedPlan(asText(planId));
  if (!plan) return false;
  const read = amountRead(plan, AppState.reading);
  updatePlanEverywhere(planId, (copy) => reopenPlan(copy, read));
  renderReadingTab();
  return true;
}


// The form has passed the document's own validation when this runs.
export function addLogEntry() {
  const book = byId('readBook')?.value ?? '';
  const amountField = byId('readAmount');
  const dateField = byId('readDate');
  if (book === '') {
    window.alert(MESSAGES.noBook);
    return false;
  }
  const today = todayString();
  const problem = entryProblem(amountField?.value, dateField?.value ?? '', today);
  if (problem) {
    window.alert(problem);
    return false;
  }
  const entry = { bookId: book, date: dateField?.value || today, amount: wholeAmount(amountField?.value) };
  const before = logState(AppState.reading);
  update('reading', (log) => {
    log.push(entry);
  });
  logAppended(before, entry);
  if (amountField) amountField.value = '';
  if (dateField) dateField.value = todayString();
  renderReadingTab();
  return true;
}

function hintText(planId) {
  const plan = storedPlan(asText(planId));
  if (!plan) return '';
  const unit = unitLabel(plan.mode);
  return `计量单位：${unit} · 每日目标 ${goalText(plan.daily)}${unit} · 总目标 ${goalText(plan.total)}${unit}`;
}

export function deleteLogEntry(position) {
  const log = AppState.reading;
  if (!Array.isArray(log) || !Number.isInteger(position) || position < 0 || position >= log.length) return false;
  let deleted = false;
  const shown = shownLogOf(log);
  const before = logState(log);
  const entry = shown[position];
  update('reading', (entries) => {
    deleted = entries === log ? deleteShownEntry(entries, position, shown) : deleteEntryLike(entries, entry);
  });
  if (!deleted) return false;
  shownEntryDeleted(before, position);
  renderReadingTab();
  return true;
}

function exportLog() {
  if (!Array.isArray(AppState.reading) || AppState.reading.filter(isRecord).length === 0) {
    window.alert(MESSAGES.nothingToExport);
    return false;
  }
  downloadCsv(logCsv(AppState.reading, AppState.readingPlans));
  return true;
}

function clearLog() {
  if (!Array.isArray(AppState.reading) || AppState.reading.length === 0) {
    window.alert(MESSAGES.nothingToClear);
    return false;
  }
  if (!window.confirm(MESSAGES.confirmClear)) return false;
  // Backed up first where backups are kept; then a promise of the outcome.
  return guarded(BACKUP_REASONS.clearReading, () => {
    update('reading', () => []);
    renderReadingTab();
    return true;
  });
}

function onClick(event) {
  const target = event.target;
  const markDone = target?.closest?.('#readingNow [data-markdone]');
  if (markDone) return void markPlanDone(markDone.getAttribute('data-markdone'));
  const unmark = target?.closest?.('#readingDone [data-unmark]');
  if (unmark) return void undoPlanDone(unmark.getAttribute('data-unmark'));
  const del = target?.closest?.('#readLogList .del');
  if (del) {
    const raw = del.getAttribute('data-logidx') ?? '';
    return void deleteLogEntry(/^\d+$/.test(raw) ? Number(raw) : -1);
  }
  if (target?.closest?.('#readLogList [data-logmore]')) return void showMoreLog();
  if (target?.closest?.('#exportReadLog')) return void exportLog();
  if (target?.closest?.('#clearReadLog')) clearLog();
}

function onSubmit(event) {
  if (event.target?.id !== 'readForm') return;
  event.preventDefault();
  addLogEntry();
}

function onBookChange(event) {
  if (event.target?.id !== 'readBook') return;
  const hint = byId('readHint');
  if (hint) hint.textContent = hintText(event.target.value);
}

// The log's order and totals are worked out ahead of the tab's first drawing, and never in front
// of a frame the user waits for: at start once the first view is drawn, and after every write of
// the log (a load from a file, a restored backup, the log cleared) once that frame is painted. An
// entry added or deleted keeps them current itself (log-index.js), so these then find them ready.
const prepareLog = () => prepareLogForms(AppState.reading);
let preparing = false;
let watchingWrites = false;

function prepareLogAfterPaint(doc) {
  if (preparing) return;
  preparing = afterPaint(doc, () => {
    preparing = false;
    prepareLog();
  }) !== null;
}

function keepLogFormsReady(doc) {
  const win = doc.defaultView;
  if (typeof win?.requestAnimationFrame === 'function') {
    win.requestAnimationFrame(() => win.requestAnimationFrame(() => win.setTimeout(prepareLog, 0)));
  }
  if (watchingWrites) return;
  watchingWrites = true;
  onWritten((key) => {
    if (key === STORAGE_KEYS.reading) prepareLogAfterPaint(document);
  });
}

export function wireReading(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', onClick);
  doc.addEventListener('submit', onSubmit);
  doc.addEventListener('change', onBookChange);
  keepLogFormsReady(doc);
}
