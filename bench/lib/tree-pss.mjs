// PSS of a process tree as if the machine ran nothing but the benchmark's desktop session.
//
// The kernel splits a shared page's cost among every process that maps it, so the same app shows
// a lower PSS while other programs (another engineer's web view or test run, on a shared machine)
// map the same library pages, and the figure swings by tens of MiB from one sample to the next.
// Here each page the tree maps is charged as the kernel charges PSS, but counting only the
// mappings of the session's own processes (the display server, the buses, the benchmark and the
// measured tree). On an otherwise idle machine this equals the sum of Pss in smaps_rollup.
//
// Reads /proc/<pid>/pagemap and /proc/kpageflags, which needs root (CAP_SYS_ADMIN).
import { closeSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';

const PAGE_KIB = 4;
const PAGE = BigInt(PAGE_KIB * 1024);
const PFN_MASK = (1n << 55n) - 1n;
const ZERO_PAGE_FLAG = 1n << 24n;

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null; // gone
  }
}

function childrenMap() {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const ppid = parentOf(name);
    if (ppid === null) continue;
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
  }
  return children;
}

export function processTree(rootPid, children = childrenMap()) {
  const tree = [];
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** Every process of the desktop session this benchmark runs in, or null outside one. */
export function sessionProcesses(script = 'with-desktop-session.sh') {
  let top = null;
  for (let pid = process.pid; pid > 1; pid = parentOf(pid)) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(script)) top = pid;
    } catch {
      break;
    }
  }
  return top === null ? null : processTree(top);
}

// Resident address ranges of a process: its mappings with an Rss above zero.
function residentRanges(pid) {
  const ranges = [];
  let current = null;
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
    if (head) {
      current = { start: BigInt(`0x${head[1]}`), end: BigInt(`0x${head[2]}`) };
    } else if (current && line.startsWith('Rss:')) {
      if (!/^Rss:\s+0 kB/.test(line)) ranges.push(current);
      current = null;
    }
  }
  return ranges;
}

// Page frame numbers of a process's resident pages, one entry per mapping; [] once it is gone.
function frames(pid) {
  const out = [];
  let fd;
  try {
    fd = openSync(`/proc/${pid}/pagemap`, 'r');
    const buffer = Buffer.alloc(4096 * 8);
    for (const { start, end } of residentRanges(pid)) {
      for (let page = start / PAGE; page < end / PAGE; page += 4096n) {
        const want = Number(end / PAGE - page < 4096n ? end / PAGE - page : 4096n);
        const got = readSync(fd, buffer, 0, want * 8, Number(page * 8n)) / 8;
        for (let i = 0; i < got; i += 1) {
          const entry = buffer.readBigUInt64LE(i * 8);
          if (entry >> 63n && entry & PFN_MASK) out.push(Number(entry & PFN_MASK));
        }
      }
    }
  } catch {
    return out;
  } finally {
    if (fd !== undefined) closeSync(fd);
  }
  return out;
}

/**
 * KiB per pid of `tree`, with each page's cost split among the mappings of `tree` and `company`
 * (the other processes of the session) alone. Null when the page tables cannot be read.
 */
export function treePss(tree, company) {
  let flagsFd;
  try {
    flagsFd = openSync('/proc/kpageflags', 'r');
  } catch {
    return null;
  }
  try {
    const inTree = new Set(tree);
    const framesOf = new Map(tree.map((pid) => [pid, frames(pid)]));
    const maps = new Map();
    for (const list of framesOf.values()) for (const pfn of list) maps.set(pfn, (maps.get(pfn) ?? 0) + 1);
    if ([...framesOf.values()].every((list) => list.length === 0)) return null; // no page frames shown
    for (const pid of company) {
      if (inTree.has(pid) || pid === undefined) continue;
      for (const pfn of frames(pid)) if (maps.has(pfn)) maps.set(pfn, maps.get(pfn) + 1);
    }
    // The shared zero page is no process's memory; Pss leaves it out too.
    const word = Buffer.alloc(8);
    for (const pfn of maps.keys()) {
      readSync(flagsFd, word, 0, 8, pfn * 8);
      if (word.readBigUInt64LE(0) & ZERO_PAGE_FLAG) maps.set(pfn, 0);
    }
    const byPid = new Map();
    for (const [pid, list] of framesOf) {
      let kib = 0;
      for (const pfn of list) {
        const n = maps.get(pfn);
        if (n) kib += PAGE_KIB / n;
      }
      byPid.set(pid, kib);
    }
    return byPid;
  } finally {
    closeSync(flagsFd);
  }
}
