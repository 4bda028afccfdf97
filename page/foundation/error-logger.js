// Uncaught script errors go to the console only; the user never sees them.
const ERROR_PREFIX = 'GLOBAL_ERR_STACK: ';

export function installErrorLogger(target = window) {
  target.addEventListener('error', (event) => {
    try {
      const stack = event.error && event.error.stack;
      console.error(ERROR_PREFIX + (stack || event.message));
    } catch {
      // A failing logger must not raise a new error of its own.
    }
  });
}
