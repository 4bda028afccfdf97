// The update card's status area: its state class and its mark-up, every answer text escaped.
import { escapeHtml } from '../foundation/escape.js';

const CHECKING_TEXT = '正在检查更新…';
const FAILED_TEXT = '检查失败，请稍后重试';

function setUpdateStatus(markup, stateClass) {
  const status = document.getElementById('updateStatus');
  if (!status) return;
  status.className = 'update-status ' + (stateClass ?? '');
  status.innerHTML = markup;
}

// Mark-up of an outcome of readUpdateAnswer.
function outcomeMarkup(outcome) {
  if (outcome.state !== 'has-update') return '已是最新版本（v' + escapeHtml(outcome.version) + '）';
  const version = escapeHtml(outcome.version);
  let markup = '<strong>发现新版本 v' + version + '</strong>';
  if (outcome.changelog !== '') markup += '<br><span class="up-changelog">' + escapeHtml(outcome.changelog) + '</span>';
  if (outcome.downloadUrl !== '') {
    // The host's link script opens target="_blank" web links in the system browser.
    markup +=
      '<br><a class="btn small green" href="' + escapeHtml(outcome.downloadUrl) +
      '" target="_blank" rel="noopener">下载 v' + version + '</a>';
  }
  return markup;
}

export function showUpdateOutcome(outcome) {
  setUpdateStatus(outcomeMarkup(outcome), outcome.state);
}

export function showChecking() {
  setUpdateStatus(escapeHtml(CHECKING_TEXT), 'loading');
}

export function showCheckFailed() {
  setUpdateStatus(escapeHtml(FAILED_TEXT), 'error');
}
