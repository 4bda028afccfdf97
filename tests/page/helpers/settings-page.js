// The settings page on the real document in jsdom: records in AppState, the page wired and
// opened through its tab, and small helpers to type into fields the way a change event commits.
import { installDom } from './dom-env.js';
import { AppState } from '../../../page/records/app-state.js';
import { discardDraft } from '../../../page/records/draft.js';
import { MEMBERS, STORAGE_KEYS } from '../../../page/records/keys.js';
import { registerViews } from '../../../page/register-views.js';
import { redrawHeader, switchTab } from '../../../page/shell/views.js';
import { wireSettingsPage } from '../../../page/settings/wire-settings.js';

const EMPTY = { schedule: [], tasks: [], alarms: [], taskCheck: {}, reading: [], milestoneDone: {}, shortTermMilestones: [], readingPlans: [], profile: null };

// Fresh document, the given records (the rest empty), the header drawn as at start-up, the
// settings tab open. domOptions go to installDom.
export function openSettings(records = {}, domOptions = {}) {
  installDom(domOptions);
  registerViews();
  discardDraft();
  for (const member of MEMBERS) AppState[member] = structuredClone(records[member] ?? EMPTY[member]);
  wireSettingsPage(document);
  redrawHeader();
  switchTab('settings');
}

export const $ = (selector) => document.querySelector(selector);
export const $$ = (selector) => [...document.querySelectorAll(selector)];

// Types a value and commits it, as leaving the field does.
export function commit(field, value) {
  if (field.type === 'checkbox') field.checked = value;
  else field.value = value;
  field.dispatchEvent(new window.Event('change', { bubbles: true }));
}

export function stored(member) {
  const text = localStorage.getItem(STORAGE_KEYS[member]);
  return text === null ? undefined : JSON.parse(text);
}

export { keysWrittenBy } from './storage-writes.js';
