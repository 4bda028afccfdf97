// Time ranges as the time-range picker reads and writes them. Pure.

// "07:30-08:00" → start and end parts; "21:00" → the start only.
export function splitRange(time) {
  const [start = '', end = ''] = String(time ?? '').split('-');
  return { start, end };
}

// The text a confirmed start and end give, or null when the end is not after the start. Times are
// HH:MM and compared as text; either may be empty.
export function joinRange(start, end) {
  if (start && end && end <= start) return null;
  return start + (end ? '-' + end : '');
}

// The end input's value once the start is known: an end before the start is cleared.
export function endAfterStart(start, end) {
  return start && end && end < start ? '' : end;
}
