// The export file's text and name, from the records. Pure: the date comes in as an argument.
import { fileDate } from '../foundation/dates.js';
import { asText, isRecord } from '../foundation/record-values.js';
import { FILE_MEMBERS } from '../records/keys.js';
import { FILE_TYPE, FILE_VERSION } from './settings-file.js';

function exportDocument(records) {
  const file = { _type: FILE_TYPE, _v: FILE_VERSION };
  for (const member of FILE_MEMBERS) file[member] = records[member];
  return file;
}

// Two-space indented JSON, characters outside ASCII as they are, no final line break.
export function exportText(records) {
  return JSON.stringify(exportDocument(records), null, 2);
}

// 晴日簿设置_<name or 我>_<YYYYMMDD>.json, with the local date of `date`.
export function exportFileName(profile, date) {
  const name = isRecord(profile) ? asText(profile.name) : '';
  return `晴日簿设置_${name || '我'}_${fileDate(date)}.json`;
}
