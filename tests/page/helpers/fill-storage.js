// Fills the origin's storage with filler keys until not one more code unit fits. Returns a
// function that removes the filler again.
export function fillStorage() {
  let n = 0;
  for (let size = 1_000_000; size >= 1; size = Math.floor(size / 10)) {
    for (;;) {
      try {
        localStorage.setItem(`fill${n}`, 'x'.repeat(size));
        n += 1;
      } catch {
        break;
      }
    }
  }
  return () => {
    for (let i = 0; i < n; i += 1) localStorage.removeItem(`fill${i}`);
  };
}
