// The web edition's backup records, the pure part: a record's key is its id (the store's truth,
// as a file's name is on the desktop) and its value holds the export text and its size in bytes,
// so listing measures nothing. Text, because some engines cannot store a Blob in IndexedDB at all;
// records of earlier versions hold the text as a Blob and still read. Whatever else the store
// holds is listed as unreadable and never breaks the list.
import { isRecord } from '../foundation/record-values.js';
import { FILE_TYPE } from '../settings-file/settings-file.js';
import { parseBackupId } from './backup-ids.js';

const MAX_NAME = 120;

export function backupRecord(text, size) {
  return { text, size };
}

// { size, text() } of a record of ours, or null: the text as stored now, or a Blob (or File)
// after a trip through the store, which a plain object cannot pass for (it carries no functions).
function contentOf(value) {
  if (!isRecord(value)) return null;
  if (typeof value.text === 'string') {
    const size = Number.isSafeInteger(value.size) && value.size >= 0 ? value.size : value.text.length;
    return { size, text: async () => value.text };
  }
  const blob = value.content;
  return typeof blob?.text === 'function' && Number.isSafeInteger(blob.size) ? blob : null;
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
  const content = contentOf(value);
  return {
    id: parsed ? key : null,
    name: keyName(key),
    time: parsed ? parsed.time : NaN,
    reason: parsed ? parsed.reason : '',
    size: content ? content.size : 0,
    readable: parsed !== null && content !== null,
  };
}

// What to read for a restore ({ size, text() }), or null for a record that is not one of ours.
export function backupContent(value) {
  return contentOf(value);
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
