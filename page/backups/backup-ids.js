// The names the web edition's backup store gives its backups, the same form as the desktop
// host's file names without ".json": 20261215-183001-123Z[-N]_<reason>. The stamp is UTC, so a
// change of time zone or summer time cannot reorder them; N counts other backups in the same
// millisecond. Pure: the time comes in as an argument.
const DAILY = 'daily';
const MAX_REASON = 40;
const MAX_SEQUENCE = 9999;
// The stamp's four-digit years: an id of another year is none the stores give.
const FIRST_YEAR = 1000;
const LAST_YEAR = 9999;
const ID_FORM = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-(\d{3})Z(?:-([1-9]\d{0,3}))?_(.+)$/;

// "daily", or "before-" and lower-case words joined by single '-', at most 40 characters.
export function isValidReason(reason) {
  if (reason === DAILY) return true;
  return typeof reason === 'string' && reason.length <= MAX_REASON && /^before-[a-z]+(?:-[a-z]+)*$/.test(reason);
}

export function isDaily(reason) {
  return reason === DAILY;
}

// { time, sequence, reason } of an id in exactly the store's form, or null.
export function parseBackupId(id) {
  if (typeof id !== 'string') return null;
  const match = ID_FORM.exec(id);
  if (!match) return null;
  const [year, month, day, hour, minute, second, milli] = match.slice(1, 8).map(Number);
  const reason = match[9];
  if (!isValidReason(reason) || year < FIRST_YEAR || hour > 23 || minute > 59 || second > 59) return null;
  const time = Date.UTC(year, month - 1, day, hour, minute, second, milli);
  // Date.UTC rolls 31 February over into March: such a day is no day of ours.
  const date = new Date(time);
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return { time, sequence: match[8] ? Number(match[8]) : 0, reason };
}

export function isValidBackupId(id) {
  return parseBackupId(id) !== null;
}

const pad = (value, width) => String(value).padStart(width, '0');

function stampOf(ms) {
  const at = new Date(ms);
  return (
    `${pad(at.getUTCFullYear(), 4)}${pad(at.getUTCMonth() + 1, 2)}${pad(at.getUTCDate(), 2)}-` +
    `${pad(at.getUTCHours(), 2)}${pad(at.getUTCMinutes(), 2)}${pad(at.getUTCSeconds(), 2)}-` +
    `${pad(at.getUTCMilliseconds(), 3)}Z`
  );
}

// The first id for a backup taken at `ms` for `reason` that none of `taken` holds; null when the
// reason is not one of ours, the time is out of the stamp's range or that millisecond is full.
export function freeBackupId(ms, reason, taken) {
  if (!isValidReason(reason) || !Number.isFinite(ms)) return null;
  const year = new Date(ms).getUTCFullYear();
  if (!(year >= FIRST_YEAR && year <= LAST_YEAR)) return null;
  const used = new Set(taken);
  const stamp = stampOf(ms);
  for (let sequence = 0; sequence <= MAX_SEQUENCE; sequence += 1) {
    const id = `${stamp}${sequence ? `-${sequence}` : ''}_${reason}`;
    if (!used.has(id)) return id;
  }
  return null;
}
