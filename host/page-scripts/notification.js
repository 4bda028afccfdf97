// Replaces the web notification interface so that the page's ordinary use of it reaches the
// host's desktop notifications. Nothing waits for the host: failures never reach the page.
(() => {
  'use strict';
  const { invoke } = window.qingribuBridge;
  let permission = 'default';

  function Notification(title, options) {
    const record = options || {};
    record.title = title;
    Object.freeze(record);
    invoke('plugin:notification|notify', { options: record }).catch(() => {});
  }

  Object.defineProperty(Notification, 'permission', {
    get: () => permission,
    set: () => {
      throw new Error('Readonly property');
    },
    enumerable: true,
  });

  Notification.requestPermission = () =>
    invoke('plugin:notification|request_permission').then((answer) => {
      permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
      return answer;
    });

  Object.defineProperty(window, 'Notification', {
    value: Notification,
    writable: true,
    enumerable: false,
    configurable: true,
  });

  invoke('plugin:notification|is_permission_granted').then(
    (granted) => {
      if (granted === true) permission = 'granted';
      else if (granted === false) permission = 'denied';
      else permission = 'default';
    },
    () => {},
  );
})();
