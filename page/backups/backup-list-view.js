// The data card's list "自动备份": rows from backup-rules.js as escaped mark-up.
import { escapeHtml } from '../foundation/escape.js';

const NO_BACKUPS = '还没有自动备份';
const RESTORE_LABEL = '恢复';

function rowMarkup(row) {
  const restore = row.readable
    ? `<button type="button" class="btn small backup-restore" data-backup-id="${escapeHtml(row.id)}">${RESTORE_LABEL}</button>`
    : '';
  // An unreadable file shows its name, so the user can find it in the folder.
  const name = row.readable ? '' : `<span class="backup-name">${escapeHtml(row.name)}</span>`;
  return (
    `<li class="backup-row${row.readable ? '' : ' unreadable'}">` +
    `<span class="backup-when">${escapeHtml(row.when)}</span>` +
    `<span class="backup-why">${escapeHtml(row.why)}</span>${name}` +
    `<span class="backup-size">${escapeHtml(row.size)}</span>${restore}</li>`
  );
}

export function backupListMarkup(rows) {
  if (rows.length === 0) return `<li class="backup-empty">${NO_BACKUPS}</li>`;
  return rows.map(rowMarkup).join('');
}

export function errorMarkup(text) {
  return `<li class="backup-empty">${escapeHtml(text)}</li>`;
}
