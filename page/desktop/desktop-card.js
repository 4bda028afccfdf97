// The settings page's "桌面" card: this computer's two switches, kept by the desktop host (never in
// local storage or the export file), and the button that quits the program for real.
import { escapeHtml } from '../foundation/escape.js';

const SWITCHES = [
  {
    name: 'keepRunningAfterClose',
    label: '关闭窗口后继续提醒',
    hint: '关闭窗口时程序留在后台，提醒、提示音和番茄钟照常进行；再次打开晴日簿即回到窗口。',
  },
  {
    name: 'startAtLogin',
    label: '登录后自动在后台启动',
    hint: '登录电脑后晴日簿在后台启动，不打开窗口也能按时提醒。',
  },
];

const QUIT_LABEL = '退出晴日簿';

// state: {switches: {name: boolean} | null, busy: boolean, message: text}. Without switches
// (not read yet, or the host could not tell) the switches are shown off and disabled.
export function desktopCardHtml({ switches = null, busy = false, message = '' } = {}) {
  const disabled = busy || !switches ? ' disabled' : '';
  const rows = SWITCHES.map(({ name, label, hint }) => {
    const checked = switches?.[name] === true ? ' checked' : '';
    const id = `desktopSwitch-${name}`;
    return `<div class="desktop-switch">
  <label for="${id}"><input type="checkbox" id="${id}" role="switch" data-desktop-switch="${name}"${checked}${disabled}>${escapeHtml(label)}</label>
  <div class="hint">${escapeHtml(hint)}</div>
</div>`;
  }).join('\n');
  return `<div class="set-group">
<h3>🖥️ 桌面</h3>
${rows}
<div class="action-row"><button type="button" id="quitApp" class="btn small danger"${busy ? ' disabled' : ''}>${escapeHtml(QUIT_LABEL)}</button></div>
<div id="desktopStatus" class="desktop-status" role="status">${escapeHtml(message)}</div>
</div>`;
}
