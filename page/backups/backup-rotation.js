// Which backups give way to a new one: the newest 14 daily backups are kept and the newest 20
// taken before an operation, each group counted apart, in the order they were written. Only ids in the store's own form count;
// anything else in the store is never removed. Pure.
import { isDaily, parseBackupId } from './backup-ids.js';

export const KEPT_DAILY = 14;
export const KEPT_BEFORE_OPERATION = 20;
// Clocks of one machine disagree by a little; only a stamp further ahead counts as from the future.
const FUTURE_SLACK_MS = 5 * 60 * 1000;

// The ids to remove once `writtenId` is stored beside `ids`, oldest first.
export function rotatedOut(ids, writtenId) {
  const written = parseBackupId(writtenId);
  if (!written) return [];
  const daily = isDaily(written.reason);
  const group = [];
  for (const id of new Set(ids)) {
    // The backup just written stays, even when the clock was set back and it looks oldest.
    if (id === writtenId) continue;
    const parsed = parseBackupId(id);
    if (parsed && isDaily(parsed.reason) === daily) group.push({ id, ...parsed });
  }
  const keep = (daily ? KEPT_DAILY : KEPT_BEFORE_OPERATION) - 1;
  if (group.length <= keep) return [];
  // The store names each backup by the time it writes it, so the one just written says when now
  // is. One stamped later than that was written under a clock set ahead: it goes first, so it
  // never holds a place that today's backup needs.
  const ahead = (entry) => entry.time > written.time + FUTURE_SLACK_MS;
  group.sort((a, b) => ahead(b) - ahead(a) || a.time - b.time || a.sequence - b.sequence);
  return group.slice(0, group.length - keep).map(({ id }) => id);
}
