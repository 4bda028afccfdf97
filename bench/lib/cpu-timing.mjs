// Shared by the jsdom benchmarks: CPU time per operation, measured in batches that alternate
// between data sets, so drift of a busy machine hits every set alike.

// CPU time of this process (user + system, GC threads included) in ms. The machine may be busy
// with other work; wall-clock time would then mostly measure waiting for a core.
export function cpuMs() {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
}

function timeBatch(fn, iterations) {
  const start = cpuMs();
  for (let i = 0; i < iterations; i += 1) fn();
  return (cpuMs() - start) / iterations;
}

const MIN_ITERATIONS = 5;

// Runs `fn` until it has used `ms` of CPU: the JIT and jsdom's caches settle slowly.
function warmUp(fn, ms) {
  const start = cpuMs();
  while (cpuMs() - start < ms) fn();
}

// Iterations that fill about `batchMs` (and at least MIN_ITERATIONS) for this operation on this
// data set.
function calibrate(fn, batchMs, minIterations = MIN_ITERATIONS) {
  let iterations = 1;
  for (;;) {
    const start = cpuMs();
    for (let i = 0; i < iterations; i += 1) fn();
    const elapsed = cpuMs() - start;
    if (elapsed >= batchMs / 4 || iterations >= 1 << 22) {
      return Math.max(minIterations, Math.round((iterations * batchMs) / Math.max(elapsed, 1e-3)));
    }
    iterations *= 2;
  }
}

function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const lo = Math.floor(at);
  const hi = Math.ceil(at);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - lo);
}

// Median and interquartile range as a share of the median.
export function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const median = quantile(sorted, 0.5);
  return { median, spread: (quantile(sorted, 0.75) - quantile(sorted, 0.25)) / median };
}

// Milliseconds as microseconds with about three significant digits.
export function micro(ms) {
  const us = ms * 1000;
  return us >= 100 ? us.toFixed(0) : us.toFixed(us >= 10 ? 1 : 2);
}

// `fn` on each of the data sets `names` (made current by `use(name)`): warmed up and calibrated per
// set, then `batches` batches taken in alternating order. Returns { name: summary } in ms.
// `minIterations` lets an operation that takes most of a second run once per batch.
export function compareSets({ names, use, fn, batches, batchMs, warmUpMs, minIterations }) {
  const iterations = {};
  for (const name of names) {
    use(name);
    warmUp(fn, warmUpMs / names.length);
    iterations[name] = calibrate(fn, batchMs, minIterations);
  }
  const samples = Object.fromEntries(names.map((name) => [name, []]));
  for (let b = 0; b < batches; b += 1) {
    for (const name of b % 2 ? [...names].reverse() : names) {
      use(name);
      samples[name].push(timeBatch(fn, iterations[name]));
    }
  }
  return Object.fromEntries(names.map((name) => [name, summary(samples[name])]));
}

// "--batches N --batch-ms M" over the given defaults.
export function batchOptions(argv, defaults) {
  const o = { ...defaults };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], Number(argv[i + 1])];
    if (flag === '--batches' && value >= 3) o.batches = value;
    else if (flag === '--batch-ms' && value > 0) o.batchMs = value;
    else throw new Error(`unknown or bad option ${argv[i]} ${argv[i + 1] ?? ''}`);
  }
  return o;
}
