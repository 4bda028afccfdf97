// The settings page's "同步" card, drawn from its state: on the web edition a note that folder sync
// is the desktop edition's; with no space, the form to create or join one; in a space, when it last
// synced, each device with its name and when it was last seen, the files not merged and why, and
// the buttons to sync now and to leave. Pure.
import { escapeHtml } from '../foundation/escape.js';
import { formatDate, minuteKey } from '../foundation/dates.js';
import { causeText } from './sync-problems.js';

export const WEB_NOTE =
  '文件夹同步在桌面版晴日簿中可用：选一个由同步软件（或 U 盘）在几台电脑间保持一致的文件夹即可。网页版的服务器同步将在下一版加入。';
const SYNC_HINT =
  '一家人的几台设备通过一个文件夹同步：记录加密后存放，不经过任何服务器；几台设备各自的修改都会保留，不用选“保留哪一边”。';

// The local date and minute of a time in milliseconds, or "—" for none.
function whenText(ms) {
  if (!Number.isFinite(ms)) return '—';
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? '—' : `${formatDate(date)} ${minuteKey(date)}`;
}

const progressText = ({ step, done, total }) =>
  step === 'merge' ? `正在合并其他设备的记录（${done + 1}/${total}）…` : total > 0 ? `正在读取其他设备的文件（${done + 1}/${total}）…` : '正在同步…';

function formHtml({ mode = 'create', folder = '', deviceName = '', busy = false }) {
  const off = busy ? ' disabled' : '';
  const create = mode === 'create';
  const choice = (value, label) =>
    `<label class="sync-mode"><input type="radio" name="syncMode" value="${value}" data-sync-mode${value === mode ? ' checked' : ''}${off}>${label}</label>`;
  return `<form id="syncForm" class="sync-form" novalidate>
<div class="sync-modes" role="radiogroup" aria-label="同步方式">${choice('create', '新建同步空间')}${choice('join', '加入已有的同步空间')}</div>
<div class="sync-field"><label for="syncFolder">同步文件夹</label>
<div class="sync-folder-row"><input type="text" id="syncFolder" autocomplete="off" spellcheck="false" placeholder="/home/小明/同步/晴日簿" value="${escapeHtml(folder)}"${off}><button type="button" id="syncChooseFolder" class="btn small"${off}>选择…</button></div></div>
<div class="sync-field"><label for="syncPassphrase">家庭口令</label><input type="password" id="syncPassphrase" autocomplete="new-password"${off}></div>
${create ? `<div class="sync-field"><label for="syncPassphraseAgain">再输一次口令</label><input type="password" id="syncPassphraseAgain" autocomplete="new-password"${off}></div>` : ''}
<div class="sync-field"><label for="syncDeviceName">这台设备的名字</label><input type="text" id="syncDeviceName" placeholder="如：小明的电脑" value="${escapeHtml(deviceName)}"${off}></div>
<div class="hint">${create ? '口令只用来加密同步文件，不会保存；加入的设备需要输入同一个口令。' : '加入前会先备份本机的记录（“加入同步前”），之后采用同步空间的计划和档案，本机的打卡、里程碑和阅读记录会并入。'}</div>
<div class="action-row"><button type="submit" id="syncStart" class="btn small green"${off}>${create ? '创建同步空间' : '加入同步空间'}</button></div>
</form>`;
}

function statusHtml({ status, deviceId, busy = false }) {
  const devices = (status?.devices ?? [])
    .map(
      (device) => `<li class="sync-device"><span class="sync-device-name">${escapeHtml(device.name || '未命名设备')}</span>${device.own || device.id === deviceId ? ' <span class="sync-own">本机</span>' : ''}<span class="sync-seen">最近同步：${escapeHtml(whenText(device.seenMs ?? NaN))}</span></li>`,
    )
    .join('');
  const problems = (status?.problems ?? [])
    .map(({ file, code }) => `<li><code>${escapeHtml(file)}</code>：${escapeHtml(causeText(code))}</li>`)
    .join('');
  const last = status?.lastSyncMs ? whenText(status.lastSyncMs) : '还没有同步过';
  return `<div class="sync-last">上次成功同步：<span id="syncLast">${escapeHtml(last)}</span></div>
<ul class="sync-devices" aria-label="同步空间里的设备">${devices}</ul>
${problems ? `<div class="sync-problems-title">没有合并的文件</div><ul class="sync-problems">${problems}</ul>` : ''}
<div class="action-row"><button type="button" id="syncNow" class="btn small green"${busy ? ' disabled' : ''}>立即同步</button><button type="button" id="syncLeave" class="btn small danger"${busy ? ' disabled' : ''}>退出同步空间</button></div>`;
}

// state: { edition: 'web' | 'folder', joined, status, deviceId, mode, folder, deviceName, busy,
// progress, message, error, folderPath }
export function syncCardHtml(state = {}) {
  let body;
  if (state.edition !== 'folder') body = `<div class="hint sync-note">${escapeHtml(WEB_NOTE)}</div>`;
  else if (state.joined) {
    body = `${state.folderPath ? `<div class="sync-folder">文件夹：<code>${escapeHtml(state.folderPath)}</code></div>` : ''}${statusHtml(state)}`;
  } else body = `<div class="hint">${escapeHtml(SYNC_HINT)}</div>${formHtml(state)}`;
  const line = state.progress ? progressText(state.progress) : state.message || '';
  const fatal = state.status?.fatal ?? null;
  const error = state.error || (fatal ? `同步没有完成：${causeText(fatal.code)}${fatal.file ? `（${fatal.file}）` : ''}` : '');
  return `<div class="set-group">
<h3>🔁 同步</h3>
${body}
<div id="syncProgress" class="sync-line" role="status">${escapeHtml(line)}</div>
<div id="syncError" class="sync-error" role="alert">${escapeHtml(error)}</div>
</div>`;
}
