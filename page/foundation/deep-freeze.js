// Fixed tables are frozen all the way down, so a caller that forgets to copy fails loudly
// instead of silently changing the tables for everyone after it.
export function deepFreeze(value) {
  if (value && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const child of Object.values(value)) deepFreeze(child);
  }
  return value;
}
