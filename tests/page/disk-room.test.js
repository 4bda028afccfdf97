// The desktop edition on a full disk, on the real document in jsdom: the host's answer (a stand-in
// here for the host's free-space watch, which the real-window tests meet on a full tmpfs) refuses
// every write as a full storage does, says so at once, and reports a change stored just before it
// knew; room coming back lifts all of it.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { $, commit, openSettings, stored } from './helpers/settings-page.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { refuseWrites } from '../../page/records/storage.js';
import { update } from '../../page/records/write.js';
import { resetWriteOutcome } from '../../page/records/write-outcome.js';
import { UNSAVED_MESSAGE, toastUnsavedChanges } from '../../page/shell/unsaved-toast.js';
import { wireCheckIn } from '../../page/daily/check-wiring.js';
import { switchTab } from '../../page/shell/views.js';
import { replaceWithImport } from '../../page/settings-file/replace-with-file.js';
import { DISK_FULL, DISK_FULL_NOTICE, DISK_ROOM_CHANGED, watchDiskRoom } from '../../page/desktop/disk-room.js';

const TASKS = [{ id: 't1', name: '晨读', target: '20分钟', emoji: '📖' }, { id: 't2', name: '跳绳', target: '200下', emoji: '🏃' }];
const settled = () => new Promise((resolve) => setImmediate(resolve));
const toasts = () => [...document.body.children].filter((el) => el.textContent === UNSAVED_MESSAGE).length;
const notice = () => document.getElementById('diskFullNotice');
const taskBox = (id) => document.querySelector(`#taskList input[data-task="${id}"]`);

// What the host answers, and what it was asked.
let host;
let stop;
function startWatching(enough) {
  host = { enough, asked: [] };
  stop = watchDiskRoom({ ask: async (bytes) => (host.asked.push(bytes), { enough: host.enough, free: host.enough ? 1e9 : 0 }) });
}

beforeEach(() => {
  setClock(() => new Date(2026, 7, 3, 9, 0).getTime());
  resetWriteOutcome();
  toastUnsavedChanges();
  openSettings({ tasks: TASKS, profile: { name: '小明' } });
  wireCheckIn();
});
afterEach(() => {
  stop?.();
  refuseWrites(null);
  setClock(null);
});

test('a disk already full at start: the notice at once, and no write reads as saved', async () => {
  startWatching(false);
  await settled();
  assert.equal(notice()?.textContent, DISK_FULL_NOTICE);
  assert.equal(notice().getAttribute('role'), 'alert');

  commit(document.querySelector('[data-tfield="name"]'), '改过的晨读');
  $('#saveSettings').click();
  assert.equal($('#saveSettings').textContent, '⚠️ 未能保存');
  assert.equal(stored('tasks'), undefined);

  switchTab('check');
  taskBox('t1').click();
  assert.equal(stored('taskCheck'), undefined);
  assert.equal(toasts(), 1);

  const file = { _type: 'qingribu_settings_export', _v: 1, tasks: [{ id: 'x', name: '导入的', target: '', emoji: '✅' }] };
  assert.throws(() => replaceWithImport(file), { message: DISK_FULL });
  assert.equal(AppState.tasks[0].name, '晨读', 'the records stay as they were');
  assert.equal(localStorage.length, 0);
});

test('a change stored just before the host found the disk full is reported unsaved', async () => {
  startWatching(true);
  await settled();
  assert.equal(notice(), null);
  host.enough = false;
  switchTab('check');
  taskBox('t1').click();
  // Taken by the page's storage, so nothing failed where the page could see it…
  assert.deepEqual(stored('taskCheck'), { '2026-08-03': { t1: true } });
  await settled();
  // …but the host, asked with the write's size, says it will not reach the disk.
  assert.equal(host.asked.at(-1), JSON.stringify(AppState.taskCheck).length);
  assert.equal(toasts(), 1);
  assert.ok(notice());
  assert.equal(update('tasks', (tasks) => [...tasks, { id: 't3', name: '写字', target: '', emoji: '✅' }]), false);
});

test('room again: the host says so, the notice goes and writes are stored again', async () => {
  startWatching(false);
  await settled();
  assert.ok(notice());
  host.enough = true;
  document.dispatchEvent(new window.CustomEvent(DISK_ROOM_CHANGED));
  await settled();
  assert.equal(notice(), null);
  switchTab('check');
  taskBox('t2').click();
  assert.deepEqual(stored('taskCheck'), { '2026-08-03': { t2: true } });
  await settled();
  assert.equal(toasts(), 0);
});
