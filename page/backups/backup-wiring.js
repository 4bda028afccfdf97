// The data card's "自动备份": shown only where backups are kept, its folder button only where they
// are in a folder; its list read at start, after each backup written and when the settings tab
// opens; one click listener for "恢复" and the folder.
import { showToast } from '../shell/toast.js';
import { LIST_FAILED, OPEN_FOLDER_FAILED, backupRows, failureReason } from './backup-rules.js';
import { backupListMarkup, errorMarkup } from './backup-list-view.js';
import { restoreBackup } from './backup-restore.js';
import { backupService, onBackupsChanged } from './backup-service.js';

const TOAST_MS = 4000;
// Per wired document: the rows shown (a click finds its row there) and the latest read's number.
const shown = new WeakMap();

// Reads the list again and shows it; a later read wins over an earlier one still under way.
export async function refreshBackupList(doc = document) {
  const service = backupService();
  const list = doc.getElementById('backupList');
  const state = shown.get(doc);
  if (!service || !list || !state) return;
  const read = ++state.reads;
  let rows = [];
  let markup;
  try {
    rows = backupRows(await service.list());
    markup = backupListMarkup(rows);
  } catch (error) {
    markup = errorMarkup(LIST_FAILED + failureReason(error));
  }
  if (read !== state.reads) return;
  state.rows = rows;
  list.innerHTML = markup;
}

async function onClick(event) {
  const doc = event.currentTarget;
  const target = event.target;
  const restore = target?.closest?.('#backupList .backup-restore');
  if (restore) {
    const id = restore.getAttribute('data-backup-id');
    const row = shown.get(doc)?.rows.find((candidate) => candidate.id === id);
    if (row) await restoreBackup(row);
    return;
  }
  if (target?.closest?.('#openBackupFolder')) {
    try {
      const service = backupService();
      if (typeof service?.openFolder === 'function') await service.openFolder();
    } catch (error) {
      showToast(OPEN_FOLDER_FAILED + failureReason(error), TOAST_MS);
    }
    return;
  }
  if (target?.closest?.('.nav-btn[data-tab="settings"]')) await refreshBackupList(doc);
}

export function wireBackups(doc = document) {
  const box = doc.getElementById('backupBox');
  if (!backupService() || !box || shown.has(doc)) return;
  shown.set(doc, { rows: [], reads: 0 });
  box.hidden = false;
  const folder = doc.getElementById('openBackupFolder');
  // The web edition keeps its backups in the browser's storage: there is no folder to open.
  if (folder) folder.hidden = typeof backupService().openFolder !== 'function';
  doc.addEventListener('click', onClick);
  onBackupsChanged(() => void refreshBackupList(doc));
  void refreshBackupList(doc);
}
