// Long editors drawn a page at a time: every row stays reachable through "显示更多", and nothing
// that is not drawn is lost by a save, a reorder or an add.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { $, $$, openSettings, stored } from './helpers/settings-page.js';
import { getDraft } from '../../page/records/draft.js';
import { EDITOR_PAGE, resetEditorPages } from '../../page/settings/editor-pages.js';
import { rebuildScheduleFromDOM } from '../../page/settings/rebuild-schedule.js';

const hhmm = (minutes) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
// Stored newest first, so the editor's time order is not the stored order.
const alarms = (count) =>
  Array.from({ length: count }, (_, i) => ({ time: hhmm(6 * 60 + 10 * (count - 1 - i)), content: `提醒 ${i}`, enabled: true, repeat: 'daily' }));
const schedule = (count) =>
  Array.from({ length: count }, (_, i) => ({ time: `${hhmm(6 * 60 + 30 * i)}-${hhmm(6 * 60 + 30 * i + 20)}`, content: `事 ${i}`, emoji: '📌', type: '', day: '每天' }));

const more = (list) => $(`#${list} > [data-editor-more]`);
const contents = (selector) => $$(selector).map((field) => field.value);

beforeEach(() => resetEditorPages());

test('a long editor shows a page at a time; "显示更多" adds the next page below, keeps what was typed and takes focus', () => {
  openSettings({ alarms: alarms(45) });
  const rows = () => $$('#setAlarms .alarm-row');
  assert.equal(rows().length, EDITOR_PAGE);
  // The first page of the time order: the earliest reminders, which are stored last.
  assert.deepEqual(rows().slice(0, 2).map((row) => row.dataset.idx), ['44', '43']);
  assert.equal(more('setAlarms').textContent, '显示更多（12 / 45）');

  const first = $('#setAlarms .alarm-row .alarm-content');
  first.value = '还没离开的输入';
  more('setAlarms').click();
  assert.equal(rows().length, 24);
  assert.equal(first.isConnected && first.value, '还没离开的输入');
  assert.equal(document.activeElement.closest('.alarm-row'), rows()[12]);
  assert.equal(more('setAlarms').textContent, '显示更多（24 / 45）');

  more('setAlarms').click();
  more('setAlarms').click();
  assert.equal(rows().length, 45);
  assert.equal(more('setAlarms'), null);
  // The pages stay open through a redraw after an edit.
  $('#addScheduleRow').click();
  assert.equal(rows().length, 45);
});

test('Save settings with rows not drawn stores every entry, and the typed ones as typed', () => {
  openSettings({ alarms: alarms(45), schedule: schedule(30) });
  $('#setSchedule .sched-row .s-content').value = '改过的第一项';
  $('#setAlarms .alarm-row .alarm-content').value = '改过的提醒';
  $('#saveSettings').click();
  const savedSchedule = stored('schedule');
  assert.equal(savedSchedule.length, 30);
  assert.deepEqual(savedSchedule.slice(0, 2).map((row) => row.content), ['改过的第一项', '事 1']);
  assert.equal(savedSchedule[29].content, '事 29');
  const savedAlarms = stored('alarms');
  assert.equal(savedAlarms.length, 45);
  assert.equal(savedAlarms[44].content, '改过的提醒');
  assert.equal(savedAlarms[0].content, '提醒 0');
});

test('a reorder keeps the rows not drawn; Alt+↓ on the last drawn row draws the next page and moves on', () => {
  const names = schedule(25).map((row) => row.content);
  openSettings({ schedule: schedule(25) });
  const handles = () => $$('#setSchedule .sched-row .drag');
  const last = handles()[EDITOR_PAGE - 1];
  last.focus();
  last.dispatchEvent(new window.KeyboardEvent('keydown', { key: 'ArrowDown', altKey: true, bubbles: true }));
  const moved = [...names];
  const [from, to] = [EDITOR_PAGE - 1, EDITOR_PAGE];
  [moved[from], moved[to]] = [moved[to], moved[from]];
  assert.deepEqual(getDraft().schedule.map((row) => row.content), moved);
  assert.deepEqual(contents('#setSchedule .s-content'), moved.slice(0, 2 * EDITOR_PAGE));
  assert.equal(document.activeElement, handles()[to]);
  assert.equal($('#liveAnnouncer').textContent, `已移到第 ${to + 1} 项，共 25 项`);

  // A drag among the first page's rows: the order on the page, then every row not drawn.
  resetEditorPages();
  openSettings({ schedule: schedule(25) });
  const [a, b] = $$('#setSchedule .sched-row');
  b.after(a);
  rebuildScheduleFromDOM();
  assert.deepEqual(getDraft().schedule.map((row) => row.content), [names[1], names[0], ...names.slice(2)]);
});

test('a row added to a long editor is drawn, with every row before it', () => {
  openSettings({ schedule: schedule(25) });
  $('#addScheduleRow').click();
  const rows = $$('#setSchedule .sched-row');
  assert.equal(rows.length, 26);
  assert.equal(rows[25].dataset.idx, '25');
  assert.equal(more('setSchedule'), null);
});
