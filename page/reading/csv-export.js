// Hands the reading log to the web view as a CSV download: UTF-8 with a byte-order mark (so
// spreadsheet programs read the Chinese text right), named with the local date.
import { now } from '../foundation/clock.js';
import { fileDate } from '../foundation/dates.js';
import { downloadFile } from '../shell/download-file.js';

export const CSV_TYPE = 'text/csv;charset=utf-8';
const BOM = '\uFEFF';

// "阅读记录_" and the local date as YYYYMMDD: the date the user sees on the calendar.
export function csvFileName(at = now()) {
  return `阅读记录_${fileDate(at)}.csv`;
}

export function csvBlob(text) {
  return new Blob([BOM + text], { type: CSV_TYPE });
}

export function downloadCsv(text, name = csvFileName()) {
  downloadFile(name, csvBlob(text));
}
