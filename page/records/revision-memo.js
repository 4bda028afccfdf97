// Work derived from the records (a tab's drawing, the reading log's order and totals, the streak's
// run of days) kept from one use to the next while everything it was derived from is the same.
// `keyOf(...args)` lists what that is: values, compared as the same object rather than an equal
// one, and the members' write counts (revisionOf), which every write through the records' writer
// moves on. Every cache of the page is one of these, so what keeps a stale value has one answer:
// its key.
const sameKey = (a, b) => a !== null && a.length === b.length && a.every((part, i) => Object.is(part, b[i]));

export function revisionMemo(keyOf) {
  let key = null;
  let keptArgs = [];
  let value;
  const keep = (args, next) => {
    value = next;
    keptArgs = args;
    // Taken after the work: a drawing may itself store (a plan found finished).
    key = keyOf(...args);
    return next;
  };
  return {
    keyOf,
    // Whether the kept value was derived from what `keyOf(...args)` lists now.
    isCurrent: (args) => sameKey(key, keyOf(...args)),
    // The value kept for `args` while it is current, else `compute()`'s, kept.
    get(args, compute) {
      return sameKey(key, keyOf(...args)) ? value : keep(args, compute());
    },
    keep,
    // One write since `before` (a key taken just before it): `change(value)` brings a value that
    // was current then up to date with it, so it is kept under the key as it stands now; a change
    // that returns undefined, or a value from any other state, is left to be worked out again.
    follow(before, change) {
      if (!sameKey(key, before)) return;
      value = change(value);
      key = value === undefined ? null : keyOf(...keptArgs);
    },
  };
}
