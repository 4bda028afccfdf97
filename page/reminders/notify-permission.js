// Asks for notification permission on the first click anywhere, and only while undecided.

function requestNotifyPermission() {
  try {
    const Notice = (globalThis.window ?? globalThis).Notification;
    if (!Notice || Notice.permission !== 'default' || typeof Notice.requestPermission !== 'function') return;
    // The answer is neither awaited nor used; the permission value itself changes.
    const asked = Notice.requestPermission();
    if (asked && typeof asked.catch === 'function') asked.catch(() => {});
  } catch {
    // Notifications are optional.
  }
}

export function installNotifyPermissionRequest() {
  const onFirstClick = () => {
    document.removeEventListener('click', onFirstClick, true);
    requestNotifyPermission();
  };
  // Capture phase, so a handler that stops the click cannot keep the request from running.
  document.addEventListener('click', onFirstClick, true);
}
