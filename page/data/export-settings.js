// The data card's export: every record member of AppState (not the unsaved draft) to one file.
import { now } from '../foundation/clock.js';
import { AppState } from '../records/app-state.js';
import { downloadTextFile } from '../shell/download-file.js';
import { showToast } from '../shell/toast.js';
import { exportFileName, exportText } from '../settings-file/export-file.js';
import { FILE_MIME_TYPE } from '../settings-file/settings-file.js';

const TOAST_MS = 3500;

export function exportSettings() {
  const name = exportFileName(AppState.profile, now());
  downloadTextFile(name, exportText(AppState), FILE_MIME_TYPE);
  showToast('已导出 ' + name + '，已保存到浏览器下载目录', TOAST_MS);
  return name;
}
