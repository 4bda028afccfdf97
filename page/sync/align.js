// Aligning a list as the document holds it with the same list as the records now hold it, to
// tell which rows stayed, which were edited, which were deleted and which are new. Rows are
// compared by their canonical text. Pure.
//
// Rows equal at both ends stay. In between, equal rows are matched in order; between two matched
// rows, rows are paired up as edits where `score(oldIndex, newIndex)` says they are alike (the
// pairing, in order, with the highest total score; 0 never pairs), and what is left over was
// deleted or added. The result keeps the order of both lists, so the document can be changed in
// place.
export function alignRows(before, after, score = () => 0) {
  const ops = { keeps: [], edits: [], deletes: [], inserts: [] };
  let head = 0;
  while (head < before.length && head < after.length && before[head] === after[head]) head += 1;
  let tail = 0;
  while (
    tail < before.length - head &&
    tail < after.length - head &&
    before[before.length - 1 - tail] === after[after.length - 1 - tail]
  ) {
    tail += 1;
  }
  const oldEnd = before.length - tail;
  const newEnd = after.length - tail;
  let lastOld = head - 1;
  let lastNew = head - 1;
  const gap = (oldTo, newTo) => {
    const paired = pairGap(lastOld + 1, oldTo, lastNew + 1, newTo, score);
    let i = lastOld + 1;
    let j = lastNew + 1;
    for (const [pi, pj] of paired) {
      for (; i < pi; i += 1) ops.deletes.push(i);
      for (; j < pj; j += 1) ops.inserts.push(j);
      ops.edits.push([pi, pj]);
      i = pi + 1;
      j = pj + 1;
    }
    for (; i < oldTo; i += 1) ops.deletes.push(i);
    for (; j < newTo; j += 1) ops.inserts.push(j);
  };
  for (let k = 0; k < head; k += 1) ops.keeps.push([k, k]);
  for (const [i, j] of matches(before, after, head, oldEnd, newEnd)) {
    gap(i, j);
    ops.keeps.push([i, j]);
    lastOld = i;
    lastNew = j;
  }
  gap(oldEnd, newEnd);
  for (let k = 0; k < tail; k += 1) ops.keeps.push([oldEnd + k, newEnd + k]);
  return ops;
}

// The in-order pairs of old rows [i0, i1) and new rows [j0, j1) with the highest total score.
const PAIR_CELLS = 40000;

function pairGap(i0, i1, j0, j1, score) {
  const n = i1 - i0;
  const m = j1 - j0;
  if (n === 0 || m === 0) return [];
  if (n * m > PAIR_CELLS) return [];
  const width = m + 1;
  const best = new Float64Array((n + 1) * width);
  for (let i = n - 1; i >= 0; i -= 1) {
    for (let j = m - 1; j >= 0; j -= 1) {
      const s = score(i0 + i, j0 + j);
      const take = s > 0 ? s + best[(i + 1) * width + j + 1] : -1;
      best[i * width + j] = Math.max(take, best[(i + 1) * width + j], best[i * width + j + 1]);
    }
  }
  const pairs = [];
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    const s = score(i0 + i, j0 + j);
    if (s > 0 && best[i * width + j] === s + best[(i + 1) * width + j + 1]) {
      pairs.push([i0 + i, j0 + j]);
      i += 1;
      j += 1;
    } else if (best[(i + 1) * width + j] >= best[i * width + j + 1]) i += 1;
    else j += 1;
  }
  return pairs;
}

// Rows of the middle matched in order: the longest common run of rows where that is cheap (a
// settings list, a few log entries changed), else each new row with the next equal old one.
const LCS_CELLS = 250000;

function matches(before, after, head, oldEnd, newEnd) {
  const n = oldEnd - head;
  const m = newEnd - head;
  if (n === 0 || m === 0) return [];
  if (n * m <= LCS_CELLS) return longestCommon(before, after, head, n, m);
  const places = new Map();
  for (let i = head; i < oldEnd; i += 1) {
    const list = places.get(before[i]);
    if (list) list.push(i);
    else places.set(before[i], [i]);
  }
  const found = [];
  let lastOld = head - 1;
  const cursor = new Map();
  for (let j = head; j < newEnd; j += 1) {
    const list = places.get(after[j]);
    if (!list) continue;
    let at = cursor.get(after[j]) ?? 0;
    while (at < list.length && list[at] <= lastOld) at += 1;
    cursor.set(after[j], at + 1);
    if (at >= list.length) continue;
    lastOld = list[at];
    found.push([lastOld, j]);
  }
  return found;
}

function longestCommon(before, after, head, n, m) {
  // lengths[i * (m + 1) + j]: the longest common run of before[head+i..] and after[head+j..].
  const width = m + 1;
  const lengths = new Uint32Array((n + 1) * width);
  for (let i = n - 1; i >= 0; i -= 1) {
    for (let j = m - 1; j >= 0; j -= 1) {
      lengths[i * width + j] =
        before[head + i] === after[head + j]
          ? lengths[(i + 1) * width + j + 1] + 1
          : Math.max(lengths[(i + 1) * width + j], lengths[i * width + j + 1]);
    }
  }
  const found = [];
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (before[head + i] === after[head + j]) {
      found.push([head + i, head + j]);
      i += 1;
      j += 1;
    } else if (lengths[(i + 1) * width + j] >= lengths[i * width + j + 1]) i += 1;
    else j += 1;
  }
  return found;
}

// A value's text with object keys in sorted order, so two equal rows compare equal whatever
// order their fields came in.
export function canonical(value) {
  return JSON.stringify(value, (key, inner) => {
    if (inner === null || typeof inner !== 'object' || Array.isArray(inner)) return inner;
    const sorted = {};
    for (const name of Object.keys(inner).sort()) sorted[name] = inner[name];
    return sorted;
  });
}
