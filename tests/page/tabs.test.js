import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState, getDraft, resetDraftForTests } from '../../page/foundation/app-state.js';
import { installViewHooks } from '../../page/foundation/view-hooks.js';
import { switchTab, wireNavigation, TABS } from '../../page/foundation/tabs.js';

const calls = [];
const spy = (name) => () => calls.push(name);
installViewHooks({
  renderToday: spy('renderToday'),
  renderCheck: spy('renderCheck'),
  renderReadingTab: spy('renderReadingTab'),
  renderSettingsPage: spy('renderSettingsPage'),
});
installDom();
wireNavigation();

beforeEach(() => {
  calls.length = 0;
  resetDraftForTests();
});

const marked = () => [...document.querySelectorAll('.tab-panel.active, .nav-btn.active')].map((e) => e.id || `nav:${e.dataset.tab}`).sort();

test('a click inside a navigation button shows exactly its tab and redraws it', async (t) => {
  const redraws = { today: ['renderToday'], check: ['renderCheck'], timer: [], read: ['renderReadingTab'], settings: ['renderSettingsPage'] };
  for (const id of TABS) {
    await t.test(id, () => {
      calls.length = 0;
      document.querySelector(`.nav-btn[data-tab="${id}"] .n-label`).click();
      assert.deepEqual(marked(), [`nav:${id}`, `tab-${id}`].sort());
      assert.deepEqual(calls, redraws[id]);
    });
  }
});

test('opening settings takes the draft once and keeps unsaved edits', () => {
  AppState.profile = null;
  switchTab('settings');
  const draft = getDraft();
  assert.deepEqual(draft.profile, {});
  draft.profile.name = '未保存';
  switchTab('today');
  switchTab('settings');
  assert.equal(getDraft(), draft);
  assert.equal(getDraft().profile.name, '未保存');
});

test('an id without panel or button marks nothing and redraws nothing', () => {
  switchTab('nowhere');
  assert.deepEqual(marked(), []);
  assert.deepEqual(calls, []);
  switchTab('toString');
  assert.deepEqual(calls, []);
});
