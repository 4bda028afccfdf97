// Registers the offline worker that the web edition's build puts beside the document, and asks for
// a newer one at every start: registering again does not look for one, and a browser's own look on
// navigation may come late, while a new build should run from the start after it was put online.
// The worker's scope is the document's folder, so the app works under any path it is served from.
const WORKER_ADDRESS = './sw.js';

async function registerOfflineWorker(container = globalThis.navigator?.serviceWorker) {
  if (typeof container?.register !== 'function') return null;
  let registration;
  try {
    registration = await container.register(WORKER_ADDRESS);
  } catch (error) {
    // The page works without it, only not offline.
    console.warn('offline worker not registered:', error?.message ?? error);
    return null;
  }
  // Offline the look fails; the worker in place goes on serving.
  registration.update?.().catch(() => {});
  return registration;
}

// After the page has loaded, so fetching the worker's files does not slow the first view.
export function registerOfflineWorkerAfterLoad(win = globalThis.window) {
  if (win.document.readyState === 'complete') return registerOfflineWorker();
  return new Promise((resolve) => {
    win.addEventListener('load', () => resolve(registerOfflineWorker()), { once: true });
  });
}
