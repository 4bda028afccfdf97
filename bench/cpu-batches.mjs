// CPU-time batches for the view benchmarks: calibrating, timing, summing up and printing.
// CPU time of this process (user + system, GC threads included) in ms. The machine may be busy
// with other work; wall-clock time would then mostly measure waiting for a core.
export function cpuMs() {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
}

export function timeBatch(fn, iterations) {
  const start = cpuMs();
  for (let i = 0; i < iterations; i += 1) fn();
  return (cpuMs() - start) / iterations;
}

export const MIN_ITERATIONS = 5;
export const WARM_UP_MS = 3000;

// Runs `fn` until it has used `ms` of CPU: the JIT and jsdom's caches settle slowly.
export function warmUp(fn, ms) {
  const start = cpuMs();
  while (cpuMs() - start < ms) fn();
}

// Iterations that fill about `batchMs` (and at least MIN_ITERATIONS) for this operation on this
// data set.
export function calibrate(fn, batchMs, minIterations = MIN_ITERATIONS) {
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

export function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const lo = Math.floor(at);
  const hi = Math.ceil(at);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - lo);
}

export function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const median = quantile(sorted, 0.5);
  return { median, spread: (quantile(sorted, 0.75) - quantile(sorted, 0.25)) / median };
}

export function micro(ms) {
  const us = ms * 1000;
  return us >= 100 ? us.toFixed(0) : us >= 10 ? us.toFixed(1) : us.toFixed(2);
}


export { table } from './report.mjs';
