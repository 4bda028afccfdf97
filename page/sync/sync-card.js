// The settings page's "同步" card, drawn from its state: with no space, the form to create or join
// one, kept in a folder (desktop) or on a WebDAV server; in a space, where it is kept, when it last
// synced, each device with its name and when it was last seen, the files not merged and why, the
// buttons to sync now and to leave, and for a space on a server "添加设备" with the join link as a
// QR code and as text. A refused password and a key missing here each get a form to mend them
// in place. Where no sync is possible, a note. Pure.
import { escapeHtml } from '../foundation/escape.js';
import { formatDate, minuteKey } from '../foundation/dates.js';
import { OFFLINE_WEB_HINT, causeText } from './sync-problems.js';
import { qrSvg } from './qr-svg.js';

export const WEB_NOTE = '这个版本的晴日簿还不能同步：文件夹同步和服务器同步在桌面版和网页版晴日簿中可用。';
export const KEPT_IN_BROWSER = '服务器地址、用户名和密码保存在这个浏览器里（IndexedDB），不会进入导出文件或备份。';
const FOLDER_HINT =
  '一家人的几台设备通过一个文件夹或自家的 WebDAV 服务器同步：记录加密后存放，服务器看不到内容；几台设备各自的修改都会保留，不用选“保留哪一边”。';
const SERVER_HINT =
  '一家人的几台设备通过自家的 WebDAV 服务器（如家里的 NAS 或网盘）同步：记录加密后存放，服务器看不到内容；几台设备各自的修改都会保留。';

// The local date and minute of a time in milliseconds, or "—" for none.
function whenText(ms) {
  if (!Number.isFinite(ms)) return '—';
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? '—' : `${formatDate(date)} ${minuteKey(date)}`;
}

const progressText = ({ step, done, total }) =>
  step === 'merge' ? `正在合并其他设备的记录（${done + 1}/${total}）…` : total > 0 ? `正在读取其他设备的文件（${done + 1}/${total}）…` : '正在同步…';

const field = (id, label, input) => `<div class="sync-field"><label for="${id}">${label}</label>${input}</div>`;
const textInput = (id, value, more = '') =>
  `<input type="text" id="${id}" autocomplete="off" spellcheck="false" autocapitalize="none" value="${escapeHtml(value ?? '')}"${more}>`;

function radios(name, label, data, options, chosen, off) {
  const choice = ([value, text]) =>
    `<label class="sync-mode"><input type="radio" name="${name}" value="${value}" ${data}${value === chosen ? ' checked' : ''}${off}>${text}</label>`;
  return `<div class="sync-modes" role="radiogroup" aria-label="${label}">${options.map(choice).join('')}</div>`;
}

function serverFields({ server = '', user = '', mode, keptInBrowser }, off) {
  const hint =
    mode === 'join'
      ? '可以把另一台设备“添加设备”里的加入链接直接粘贴到地址栏里。'
      : '服务器上放同步空间的文件夹；还没有的话会新建（它的上一级文件夹要已经存在）。建议在服务器上为晴日簿单独建一个应用密码。';
  return `${field('syncServer', '服务器地址（WebDAV 文件夹）', textInput('syncServer', server, ` inputmode="url" placeholder="https://cloud.example.org/remote.php/dav/files/mama/qingribu/"${off}`))}
${field('syncUser', '服务器用户名', textInput('syncUser', user, off))}
${field('syncPassword', '服务器密码（应用密码）', `<input type="password" id="syncPassword" autocomplete="current-password"${off}>`)}
<div class="hint">${hint}</div>
${keptInBrowser ? `<div class="hint sync-kept">${escapeHtml(KEPT_IN_BROWSER)}</div>` : ''}`;
}

function formHtml(state) {
  const { mode = 'create', folder = '', deviceName = '', busy = false, places } = state;
  const where = state.where ?? places[0];
  const off = busy ? ' disabled' : '';
  const create = mode === 'create';
  const placeChoice =
    places.length > 1 ? radios('syncWhere', '同步空间放在哪里', 'data-sync-where', [['folder', '文件夹'], ['server', 'WebDAV 服务器']], where, off) : '';
  const placeFields =
    where === 'server'
      ? serverFields({ ...state, mode }, off)
      : field(
          'syncFolder',
          '同步文件夹',
          `<div class="sync-folder-row"><input type="text" id="syncFolder" autocomplete="off" spellcheck="false" placeholder="/home/小明/同步/晴日簿" value="${escapeHtml(folder)}"${off}><button type="button" id="syncChooseFolder" class="btn small"${off}>选择…</button></div>`,
        );
  return `<form id="syncForm" class="sync-form" novalidate>
${radios('syncMode', '同步方式', 'data-sync-mode', [['create', '新建同步空间'], ['join', '加入已有的同步空间']], mode, off)}
${placeChoice}
${placeFields}
${field('syncPassphrase', '家庭口令', `<input type="password" id="syncPassphrase" autocomplete="new-password"${off}>`)}
${create ? field('syncPassphraseAgain', '再输一次口令', `<input type="password" id="syncPassphraseAgain" autocomplete="new-password"${off}>`) : ''}
${field('syncDeviceName', '这台设备的名字', `<input type="text" id="syncDeviceName" placeholder="如：小明的电脑" value="${escapeHtml(deviceName)}"${off}>`)}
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
${problems ? `<div class="sync-problems-title">没有合并的文件</div><ul class="sync-problems">${problems}</ul>` : ''}`;
}

// The user name or password the server refused, changed in place: sync goes on with the new ones.
// Where the device no longer knows the server at all (its browser data cleared), the address too.
function credentialsHtml({ serverShown, busy, server = '' }) {
  const off = busy ? ' disabled' : '';
  const known = Boolean(serverShown?.url);
  return `<form id="syncCredentialsForm" class="sync-form sync-mend" novalidate aria-labelledby="syncCredentialsTitle">
<div id="syncCredentialsTitle" class="sync-mend-title">${known ? '更改服务器的用户名或密码' : '重新填写同步服务器'}</div>
<div class="hint">${known ? '服务器不接受现在的用户名或密码（可能在服务器上改过），同步暂停了。改好后会接着同步。' : '这台设备上已经没有同步服务器的地址和密码了。填好后会接着同步，不用重新加入。'}</div>
${known ? '' : field('syncServer', '服务器地址（WebDAV 文件夹）', textInput('syncServer', server, ` inputmode="url"${off}`))}
${field('syncUser', '服务器用户名', textInput('syncUser', serverShown?.user ?? '', off))}
${field('syncPassword', '服务器密码（应用密码）', `<input type="password" id="syncPassword" autocomplete="current-password"${off}>`)}
<div class="action-row"><button type="submit" id="syncSaveCredentials" class="btn small green"${off}>保存并继续同步</button></div>
</form>`;
}

// The space's key is gone from this device: the passphrase derives it again from the manifest.
function rekeyHtml({ busy }) {
  const off = busy ? ' disabled' : '';
  return `<form id="syncRekeyForm" class="sync-form sync-mend" novalidate aria-labelledby="syncRekeyTitle">
<div id="syncRekeyTitle" class="sync-mend-title">重新输入口令</div>
<div class="hint">这台设备上的同步密钥不见了（比如系统钥匙串或浏览器数据被清除）。输入家庭口令就能接着同步，不用重新加入。</div>
${field('syncPassphrase', '家庭口令', `<input type="password" id="syncPassphrase" autocomplete="current-password"${off}>`)}
<div class="action-row"><button type="submit" id="syncRekey" class="btn small green"${off}>继续同步</button></div>
</form>`;
}

// "添加设备": the join link as a QR code (its text alternative is the link) and as text to copy;
// where the family may point it at its own copy of the web edition, the field for that.
function addDeviceHtml({ addOpen, joinLink, webEditionUrl, webEditionEditable }) {
  const button = `<button type="button" id="syncAddDevice" class="btn small" aria-expanded="${addOpen ? 'true' : 'false'}" aria-controls="syncAddPanel">添加设备</button>`;
  if (!addOpen || !joinLink) return { button, panel: '' };
  const edition = webEditionEditable
    ? `<form id="syncWebEditionForm" class="sync-form" novalidate>
${field('syncWebEdition', '网页版的地址', `<div class="sync-folder-row">${textInput('syncWebEdition', webEditionUrl, ' inputmode="url"')}<button type="submit" id="syncSaveWebEdition" class="btn small">保存</button></div>`)}
<div class="hint">链接打开的网页版。自己架设了一份网页版的家庭，可以改成自己那一份的地址。</div>
</form>`
    : `<div class="hint">链接打开的是这个网页版：<code>${escapeHtml(webEditionUrl)}</code></div>`;
  const panel = `<div id="syncAddPanel" class="sync-add">
<div class="hint">在手机或平板上用相机扫描二维码，或打开下面的链接，然后输入服务器的用户名、密码和家庭口令。链接里没有口令和密码。</div>
<div class="sync-qr-box">${qrSvg(joinLink, `加入链接：${joinLink}`)}</div>
${field('syncJoinLink', '加入链接', `<div class="sync-folder-row"><input type="text" id="syncJoinLink" readonly value="${escapeHtml(joinLink)}"><button type="button" id="syncCopyLink" class="btn small">复制链接</button></div>`)}
${edition}
</div>`;
  return { button, panel };
}

function joinedHtml(state) {
  const busy = state.busy ? ' disabled' : '';
  const fatal = state.status?.fatal?.code ?? null;
  const onServer = state.where === 'server';
  const place = onServer
    ? state.serverShown?.url
      ? `<div class="sync-folder">服务器：<code>${escapeHtml(state.serverShown.url)}</code>${state.serverShown.user ? `（用户：${escapeHtml(state.serverShown.user)}）` : ''}</div>`
      : ''
    : state.folderPath
      ? `<div class="sync-folder">文件夹：<code>${escapeHtml(state.folderPath)}</code></div>`
      : '';
  const add = onServer ? addDeviceHtml(state) : { button: '', panel: '' };
  const mend = fatal === 'no-key' ? rekeyHtml(state) : onServer && (fatal === 'unauthorized' || fatal === 'no-server') ? credentialsHtml(state) : '';
  const buttons =
    fatal === 'no-key'
      ? `<button type="button" id="syncLeave" class="btn small danger"${busy}>退出同步空间</button>`
      : `<button type="button" id="syncNow" class="btn small green"${busy}>立即同步</button>${add.button}<button type="button" id="syncLeave" class="btn small danger"${busy}>退出同步空间</button>`;
  return `${place}${statusHtml(state)}${mend}
<div class="action-row">${buttons}</div>${add.panel}`;
}

function problemText(state) {
  if (state.error) return state.error;
  const fatal = state.status?.fatal ?? null;
  if (!fatal) return '';
  const missing = fatal.code === 'not-found' && !fatal.file && state.where === 'server';
  const cause = causeText(missing ? 'space-missing' : fatal.code);
  const hint = fatal.code === 'offline' && state.keptInBrowser ? OFFLINE_WEB_HINT : '';
  return `同步没有完成：${cause}${fatal.file ? `（${fatal.file}）` : ''}${hint}`;
}

// state: { places: where a space can be kept here (['folder', 'server'] on the desktop,
// ['server'] on the web, none elsewhere), keptInBrowser, joined, where, status, deviceId, mode,
// folder, server, user, deviceName, busy, progress, message, error, folderPath, serverShown
// ({ url, user }), addOpen, joinLink, webEditionUrl, webEditionEditable }
export function syncCardHtml(state = {}) {
  const places = state.places ?? [];
  let body;
  if (places.length === 0) body = `<div class="hint sync-note">${escapeHtml(WEB_NOTE)}</div>`;
  else if (state.joined) body = joinedHtml(state);
  else {
    const hint = places.includes('folder') ? FOLDER_HINT : SERVER_HINT;
    body = `<div class="hint">${escapeHtml(hint)}</div>${formHtml({ ...state, places })}`;
  }
  const line = state.progress ? progressText(state.progress) : state.message || '';
  return `<div class="set-group">
<h3>🔁 同步</h3>
${body}
<div id="syncProgress" class="sync-line" role="status">${escapeHtml(line)}</div>
<div id="syncError" class="sync-error" role="alert">${escapeHtml(problemText(state))}</div>
</div>`;
}
