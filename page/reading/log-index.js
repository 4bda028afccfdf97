// The reading log's derived forms (newest first; amounts and dates per book), worked out once per
// change of the log rather than at every drawing: with years of entries these passes cost more
// than the rows on screen. A change is any write through the records' writer (its revision), a
// new list (a load or an import) or another length.
import { revisionOf } from '../records/write.js';
import { sortedLog } from './reading-log.js';
import { indexLog } from './reading-progress.js';

function memo(compute) {
  let key = null;
  let value;
  return (log) => {
    const revision = revisionOf('reading');
    const length = Array.isArray(log) ? log.length : -1;
    if (key === null || key.log !== log || key.length !== length || key.revision !== revision) {
      value = compute(log);
      key = { log, length, revision };
    }
    return value;
  };
}

// The same array (or map) for an unchanged log: callers read it and never change it.
export const shownLogOf = memo(sortedLog);
export const logIndexOf = memo(indexLog);
