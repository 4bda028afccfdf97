// Reminders of the web edition are raised by the service worker when one is running: some browsers
// (on phones and tablets) allow no notification from the window itself, and the worker brings the
// app to the front when one is clicked. Before a worker runs, the window raises them.
export function raiseThroughWorker(Notice, title, options, container = globalThis.navigator?.serviceWorker) {
  const fromWindow = () => {
    try {
      new Notice(title, options);
    } catch {
      // No notification then; the tone still sounds.
    }
  };
  if (typeof container?.getRegistration !== 'function') {
    fromWindow();
    return;
  }
  container
    .getRegistration()
    .then((registration) => (registration?.active ? registration.showNotification(title, options) : fromWindow()))
    .catch(fromWindow);
}
