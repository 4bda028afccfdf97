// Editor rows are bound to draft entries by index (data-idx). An index that names no entry (a
// stale row) binds nothing, and every writer skips it.
import { isRecord } from '../foundation/record-values.js';
import { ensureDraft } from '../records/draft.js';

export function boundIndex(element) {
  const raw = element?.getAttribute?.('data-idx');
  return raw != null && /^\d+$/.test(raw) ? Number(raw) : null;
}

// The draft entry of `member` at `index`, or null.
export function draftEntry(member, index) {
  const list = ensureDraft()[member];
  if (!Array.isArray(list) || index === null || index >= list.length) return null;
  return isRecord(list[index]) ? list[index] : null;
}
