// The daily backup: at the first start of a day, or at the first click, entry or form sent on a
// day that began while the page stayed open (taken before that change runs). Once a day; when it
// fails, one toast, and the next try is at the next start.
import { now } from '../foundation/clock.js';
import { formatDate } from '../foundation/dates.js';
import { AppState } from '../records/app-state.js';
import { showToast } from '../shell/toast.js';
import { exportText } from '../settings-file/export-file.js';
import { BACKUP_REASONS, DAILY_FAILED, failureReason, hasDailyOn } from './backup-rules.js';
import { backupService } from './backup-service.js';

const TOAST_MS = 6000;
let checkedDay = '';
let busy = false;
let failed = false;

// Resolves when done; never rejects. Before a change the text is taken at once (the change is
// about to run); at start only once the store's list shows that none was taken today.
async function takeDailyBackup({ beforeChange = false } = {}) {
  const service = backupService();
  const day = formatDate(now());
  if (!service || busy || failed || checkedDay === day) return;
  busy = true;
  let content = beforeChange ? exportText(AppState) : null;
  try {
    if (!hasDailyOn(await service.list(), now())) {
      content ??= exportText(AppState);
      await service.write(BACKUP_REASONS.daily, content);
    }
    checkedDay = day;
  } catch (error) {
    failed = true;
    showToast(DAILY_FAILED(failureReason(error)), TOAST_MS);
  } finally {
    busy = false;
  }
}

const wired = new WeakSet();

export function startDailyBackups(doc = document) {
  if (!backupService() || wired.has(doc)) return;
  wired.add(doc);
  // Capturing, so the day's first change is backed up before its own handler makes it.
  for (const type of ['click', 'change', 'submit']) {
    doc.addEventListener(type, () => void takeDailyBackup({ beforeChange: true }), true);
  }
  // After the first frame is painted: the start does not wait on it.
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => void takeDailyBackup(), 0)));
}

// Tests: as at a fresh start.
export function resetDailyBackupForTests() {
  checkedDay = '';
  busy = false;
  failed = false;
}
