// The local-storage keys written while `fn` runs, in order: saves must store what changed, in the
// order that keeps the records whole.
export function keysWrittenBy(fn) {
  const written = [];
  const proto = Object.getPrototypeOf(localStorage);
  const setItem = proto.setItem;
  proto.setItem = function (key, value) {
    written.push(key);
    return setItem.call(this, key, value);
  };
  try {
    fn();
  } finally {
    proto.setItem = setItem;
  }
  return written;
}
