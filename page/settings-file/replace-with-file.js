// A parsed settings file replaces the records: every member written or none (then it throws), a
// fresh draft taken and the views redrawn. The data card's import and restoring a backup go this
// way.
import { AppState } from '../records/app-state.js';
import { snapshotDraft } from '../records/draft.js';
import { FILE_MEMBERS } from '../records/keys.js';
import { replaceMembers } from '../records/write.js';
import { redrawAll } from '../shell/views.js';
import { importedRecords } from './import-rules.js';

export function replaceWithImport(file) {
  replaceMembers(importedRecords(file, AppState), FILE_MEMBERS);
  snapshotDraft();
  redrawAll();
}
