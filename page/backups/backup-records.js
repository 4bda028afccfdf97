// The web edition's backup records, the pure part: a record's key is its id (the store's truth,
// as a file's name is on the desktop) and its value holds the export text as a Blob, so listing
// reads no text. Whatever else the store holds is listed as unreadable and never breaks the list.
import { isRecord } from '../foundation/record-values.js';
import { FILE_TYPE } from '../settings-file/settings-file.js';
import { parseBackupId } from './backup-ids.js';

const MAX_NAME = 120;

export function backupRecord(blob) {
  return { content: blob };
}

// A Blob (or File) after a trip through the store; a plain object cannot carry functions.
function blobOf(value) {
  const content = isRecord(value) ? value.content : undefined;
  return typeof content?.text === 'function' && Number.isSafeInteger(content.size) ? content : null;
}

// Any key the store can hold, as text for the list.
function keyName(key) {
  let text;
  if (typeof key === 'string') text = key;
  else if (typeof key === 'number') text = String(key);
  else if (key instanceof Date) text = Number.isNaN(key.getTime()) ? '?' : key.toISOString();
  else if (Array.isArray(key)) text = `[${key.map(keyName).join(', ')}]`;
  else text = '(binary)';
  return text.length > MAX_NAME ? `${text.slice(0, MAX_NAME)}…` : text;
}

// The list's entry (id, name, time, reason, size, readable) for one key and value; `value` is
// undefined when the record could not be read back.
export function backupEntry(key, value) {
  const parsed = parseBackupId(key);
  const blob = blobOf(value);
  return {
    id: parsed ? key : null,
    name: keyName(key),
    time: parsed ? parsed.time : NaN,
    reason: parsed ? parsed.reason : '',
    size: blob ? blob.size : 0,
    readable: parsed !== null && blob !== null,
  };
}

// The Blob to read for a restore, or null for a record that is not one of ours.
export function backupContent(value) {
  return blobOf(value);
}

// Newest first; in one millisecond the later numbers first; then by name. Unknown times last.
export function sortBackupEntries(entries) {
  const time = (entry) => (Number.isFinite(entry.time) ? entry.time : -Infinity);
  const sequence = (entry) => parseBackupId(entry.id)?.sequence ?? 0;
  return entries.sort(
    (a, b) => time(b) - time(a) || sequence(b) - sequence(a) || (a.name < b.name ? 1 : a.name > b.name ? -1 : 0),
  );
}

// Whether the text is JSON whose top level is an object marked as a settings export.
export function isSettingsExport(text) {
  if (typeof text !== 'string') return false;
  try {
    const parsed = JSON.parse(text);
    return isRecord(parsed) && parsed._type === FILE_TYPE;
  } catch {
    return false;
  }
}
