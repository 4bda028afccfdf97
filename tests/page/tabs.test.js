import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { AppState } from '../../page/records/app-state.js';
import { getDraft, discardDraft } from '../../page/records/draft.js';
import { registerHeader, registerView, redrawAll, switchTab, tabIds, wireNavigation } from '../../page/shell/views.js';
import { renderSettingsPage } from '../../page/settings/settings-view.js';

const calls = [];
const spy = (name) => () => calls.push(name);
const TABS = ['today', 'check', 'timer', 'read', 'settings'];
for (const id of TABS) registerView(id, spy(id));
registerHeader(spy('header'));
installDom();
wireNavigation();

beforeEach(() => {
  calls.length = 0;
  discardDraft();
});

const marked = () => [...document.querySelectorAll('.tab-panel.active, .nav-btn.active')].map((e) => e.id).sort();

test('a click inside a navigation button shows exactly its tab and redraws it', async (t) => {
  assert.deepEqual(tabIds(), TABS);
  for (const id of TABS) {
    await t.test(id, () => {
      calls.length = 0;
      document.querySelector(`.nav-btn[data-tab="${id}"] .n-label`).click();
      assert.deepEqual(marked(), [`nav-${id}`, `tab-${id}`].sort());
      assert.deepEqual(calls, [id]);
    });
  }
});

test('redrawAll draws only the shown view, then the header; another tab is drawn when opened', () => {
  for (const id of ['read', 'today']) {
    switchTab(id);
    calls.length = 0;
    redrawAll();
    assert.deepEqual(calls, [id, 'header']);
  }
  switchTab('check');
  assert.deepEqual(calls, ['today', 'header', 'check']);
});

test('opening settings takes the draft once and keeps unsaved edits', () => {
  registerView('settings', renderSettingsPage);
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

test('a tab left is marked leaving until the next frame; opened again before it, it is shown and stays shown', async () => {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 5)));
  const state = (id) => {
    const panel = document.getElementById(`tab-${id}`);
    return [panel.className, panel.getAttribute('aria-hidden')];
  };
  switchTab('today');
  await frame();
  switchTab('check');
  assert.deepEqual(state('today'), ['tab-panel leaving', 'true']);
  assert.deepEqual(marked(), ['nav-check', 'tab-check']);
  await frame();
  assert.deepEqual(state('today'), ['tab-panel', null]);

  // Back and forth within one frame: the drop pending for a tab shown again must not hide it.
  switchTab('today');
  switchTab('check');
  switchTab('today');
  assert.deepEqual([state('today'), state('check')], [['tab-panel active', null], ['tab-panel leaving', 'true']]);
  await frame();
  assert.deepEqual([state('today'), state('check')], [['tab-panel active', null], ['tab-panel', null]]);

  // A hidden window paints no frame to wait for: the tab left is dropped at once.
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  try {
    switchTab('read');
    assert.deepEqual(state('today'), ['tab-panel', null]);
  } finally {
    delete document.hidden;
  }
});
