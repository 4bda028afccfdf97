// Save profile, Save settings and Revert. The profile's own button writes it to the records at
// once; Save settings copies the whole draft into the records; Revert takes the draft anew.
import { AppState } from '../records/app-state.js';
import { snapshotDraft } from '../records/draft.js';
import { storeProfileFields } from '../records/profile.js';
import { commitDraft } from '../records/write.js';
import { redrawAll, redrawHeader } from '../shell/views.js';
import { readProfileInto } from './profile-fields.js';
import { redrawSettings, startStructuralEdit } from './settings-redraw.js';

const LABEL_RESTORE_MS = 1500;
const REVERT_QUESTION = '确定撤销本次未保存的修改吗？修改会恢复到上次保存的状态（打卡/阅读记录不受影响）。';
// An import replaces the draft as a revert does, but check-ins and the reading log with it.
export const REVERT_BEFORE_IMPORT_QUESTION = '设置页还有未保存的修改，导入会用文件里的设置与记录替换它们。确定撤销本次未保存的修改吗？';
// A save that storage refused must not read as a success; the toast says why.
const NOT_STORED = '⚠️ 未能保存';

// Each click schedules its own restore; a second click does not cancel the first one's.
function flashLabel(doc, id, text, resting) {
  const button = doc.getElementById(id);
  if (!button) return;
  button.textContent = text;
  setTimeout(() => {
    button.textContent = resting;
  }, LABEL_RESTORE_MS);
}

export function saveProfile(doc = document) {
  const stored = storeProfileFields(readProfileInto({}, doc));
  flashLabel(doc, 'saveProfile', stored ? '✅ 已保存' : NOT_STORED, '💾 保存档案');
  redrawHeader();
}

// Everything typed, the profile's fields included, is collected into the draft and stored.
export function saveSettings(doc = document) {
  startStructuralEdit(doc);
  const stored = commitDraft();
  flashLabel(doc, 'saveSettings', stored ? '✅ 已保存' : NOT_STORED, '💾 保存设置');
  if (stored) console.log('保存设置成功', AppState.schedule.length, AppState.tasks.length, AppState.alarms.length);
  redrawAll();
}

function revertSettings(doc = document) {
  if (!window.confirm(REVERT_QUESTION)) return;
  snapshotDraft();
  redrawSettings(doc);
  flashLabel(doc, 'resetSettings', '✅ 已撤销', '↩️ 撤销本次修改');
  console.log('撤销本次修改');
}

const ACTIONS = { saveProfile, saveSettings, resetSettings: revertSettings };

export function wireSettingsSave(doc = document) {
  doc.addEventListener('click', (event) => {
    const button = event.target?.closest?.('#saveProfile, #saveSettings, #resetSettings');
    if (button) ACTIONS[button.id](doc);
  });
}
