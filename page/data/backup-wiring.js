// The data card's "自动备份": shown only where backups are kept; its list read at start, after each
// backup written and when the settings tab opens; one click listener for "恢复" and the folder.
import { showToast } from '../shell/toast.js';
import { LIST_FAILED, OPEN_FOLDER_FAILED, backupRows, failureReason } from './backup-rules.js';
import { backupListMarkup, errorMarkup } from './backup-list-view.js';
import { restoreBackup } from './backup-restore.js';
import { backupService, onBackupsChanged } from './backup-service.js';

const TOAST_MS = 4000;
const wired = new WeakSet();
let shownRows = [];
let lastRead = 0;

// Reads the list again and shows it; a later read wins over an earlier one still under way.
export async function refreshBackupList(doc = document) {
  const service = backupService();
  const list = doc.getElementById('backupList');
  if (!service || !list) return;
  const read = ++lastRead;
  let markup;
  try {
    const rows = backupRows(await service.list());
    if (read !== lastRead) return;
    shownRows = rows;
    markup = backupListMarkup(rows);
  } catch (error) {
    if (read !== lastRead) return;
    shownRows = [];
    markup = errorMarkup(LIST_FAILED + failureReason(error));
  }
  list.innerHTML = markup;
}

async function onClick(event) {
  const doc = event.currentTarget;
  const target = event.target;
  const restore = target?.closest?.('#backupList .backup-restore');
  if (restore) {
    const row = shownRows.find((shown) => shown.id === restore.getAttribute('data-backup-id'));
    if (row) await restoreBackup(row);
    return;
  }
  if (target?.closest?.('#openBackupFolder')) {
    try {
      await backupService()?.openFolder();
    } catch (error) {
      showToast(OPEN_FOLDER_FAILED + failureReason(error), TOAST_MS);
    }
    return;
  }
  if (target?.closest?.('.nav-btn[data-tab="settings"]')) await refreshBackupList(doc);
}

export function wireBackups(doc = document) {
  const box = doc.getElementById('backupBox');
  if (!backupService() || !box || wired.has(doc)) return;
  wired.add(doc);
  box.hidden = false;
  doc.addEventListener('click', onClick);
  onBackupsChanged(() => void refreshBackupList(doc));
  void refreshBackupList(doc);
}
