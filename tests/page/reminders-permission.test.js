import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { installFakeAlarmMedia } from './helpers/fake-alarm-media.js';
import { installNotifyPermissionRequest } from '../../page/reminders/notify-permission.js';

function clickTwice() {
  document.body.click();
  document.getElementById('inner').click();
}

test('the first click asks once while undecided; later clicks and decided states never ask', () => {
  for (const [permission, requests] of [['default', 1], ['granted', 0], ['denied', 0]]) {
    const { window: win } = installDom({ html: '<button id="inner">x</button>' });
    const media = installFakeAlarmMedia(win, { permission });
    installNotifyPermissionRequest();
    assert.equal(media.permissionRequests, 0, 'nothing before a click');
    clickTwice();
    assert.equal(media.permissionRequests, requests, permission);
  }
});

test('the listener is gone after the first click even when nothing was asked', () => {
  const { window: win } = installDom({ html: '<button id="inner">x</button>' });
  const media = installFakeAlarmMedia(win, { permission: 'granted' });
  installNotifyPermissionRequest();
  document.body.click();
  win.Notification.permission = 'default';
  clickTwice();
  assert.equal(media.permissionRequests, 0);
});

test('a refused request, an old callback-style request or no interface at all stays quiet', async () => {
  const variants = [
    (w) => {
      w.Notification.requestPermission = () => Promise.reject(new Error('host refused'));
    },
    (w) => {
      w.Notification.requestPermission = () => undefined;
    },
    (w) => {
      delete w.Notification;
    },
  ];
  for (const variant of variants) {
    const { window: win } = installDom({ html: '<button id="inner">x</button>' });
    installFakeAlarmMedia(win, { permission: 'default' });
    variant(win);
    installNotifyPermissionRequest();
    assert.doesNotThrow(() => clickTwice());
  }
  // Let a rejected request settle: an unhandled rejection would fail this file.
  await new Promise((resolve) => setTimeout(resolve, 10));
});
