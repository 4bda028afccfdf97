// Automatic backups, the pure part: why each is taken, how the list shows them, whether today's
// daily backup exists, and the failure texts. Times come in as arguments.
import { formatDate, minuteKey } from '../foundation/dates.js';

// The reasons the page gives the host; each names the operation a backup is taken before.
export const BACKUP_REASONS = Object.freeze({
  daily: 'daily',
  import: 'before-import',
  restoreDefaults: 'before-restore-defaults',
  clearReading: 'before-clear-reading',
  guideChoice: 'before-guide-choice',
  restoreBackup: 'before-restore-backup',
});

const REASON_LABELS = Object.freeze({
  daily: '每日备份',
  'before-import': '导入前',
  'before-restore-defaults': '恢复默认前',
  'before-clear-reading': '清空阅读记录前',
  'before-guide-choice': '选择开始方式前',
  'before-restore-backup': '恢复备份前',
});
const OTHER_OPERATION_LABEL = '操作前';
const UNREADABLE_LABEL = '无法读取';

export const BACKUP_FAILED_QUESTION = (reason) => `备份失败：${reason}，仍要继续吗？`;
export const DAILY_FAILED = (reason) => `今天的自动备份没有成功：${reason}。下次启动时再试。`;
export const RESTORE_BACKUP_QUESTION = (row) =>
  `用 ${row.when} 的备份（${row.why}）替换现在的设置与记录吗？\n替换之前会先把现在的数据再备份一次。`;
export const RESTORE_BACKUP_DONE = '已从备份恢复，设置与记录已更新 ✅';
export const RESTORE_BACKUP_FAILED = '恢复备份失败：';
export const OPEN_FOLDER_FAILED = '打不开备份文件夹：';
export const LIST_FAILED = '备份列表读不出来：';

function reasonLabel(reason) {
  if (Object.hasOwn(REASON_LABELS, reason)) return REASON_LABELS[reason];
  return typeof reason === 'string' && reason.startsWith('before-') ? OTHER_OPERATION_LABEL : '';
}

// 0 B, 999 B, 1.0 KB, 12.3 MB: one decimal from a kilobyte on.
export function sizeText(bytes) {
  const size = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (size < 1024) return `${Math.floor(size)} B`;
  if (size < 1024 * 1024) return `${(size / 1024).toFixed(1)} KB`;
  return `${(size / 1024 / 1024).toFixed(1)} MB`;
}

// The local date and minute of a time in milliseconds, or "—" for no usable time.
function whenText(ms) {
  if (!Number.isFinite(ms)) return '—';
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? '—' : `${formatDate(date)} ${minuteKey(date)}`;
}

// The host's list → rows to show, newest first. Whatever an entry lacks or holds of the wrong
// kind makes it an unreadable row, never a broken list; only a readable row has an id to restore.
export function backupRows(entries) {
  if (!Array.isArray(entries)) return [];
  const rows = [];
  for (const entry of entries) {
    if (entry === null || typeof entry !== 'object') continue;
    const time = Number.isFinite(entry.time) ? entry.time : NaN;
    const id = typeof entry.id === 'string' && entry.id !== '' ? entry.id : null;
    const readable = entry.readable === true && id !== null;
    const name = typeof entry.name === 'string' ? entry.name : '';
    rows.push({
      id: readable ? id : null,
      time,
      when: whenText(time),
      why: readable ? reasonLabel(entry.reason) || OTHER_OPERATION_LABEL : UNREADABLE_LABEL,
      name,
      size: sizeText(entry.size),
      readable,
    });
  }
  const order = (row) => (Number.isFinite(row.time) ? row.time : -Infinity);
  return rows.sort((a, b) => order(b) - order(a));
}

// Whether a readable daily backup was taken on the local day of `date`.
export function hasDailyOn(entries, date) {
  if (!Array.isArray(entries)) return false;
  const day = formatDate(date);
  return entries.some(
    (entry) =>
      entry?.reason === BACKUP_REASONS.daily &&
      entry.readable === true &&
      Number.isFinite(entry.time) &&
      formatDate(new Date(entry.time)) === day,
  );
}

// The reason a failed command gives, without the command's name the host puts before it.
export function failureReason(error) {
  const text = error && typeof error === 'object' && 'message' in error ? String(error.message) : String(error ?? '');
  return text.replace(/^plugin:[a-z_]+\|[a-z_]+: /, '') || '未知错误';
}
