import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { applyTheme, renderThemeButtons, wireThemeButtons } from '../../page/header/theme-buttons.js';
import { storedThemeId } from '../../page/records/persist.js';

const rootProperty = (name) => document.documentElement.style.getPropertyValue(name);
const activeButtons = () => [...document.querySelectorAll('.theme-btn.active')].map((b) => b.dataset.theme);

beforeEach(() => {
  installDom();
  localStorage.clear();
});

test('theme buttons: one per theme, none marked without a stored theme', () => {
  renderThemeButtons();
  const buttons = [...document.querySelectorAll('#themeBtns > button.theme-btn')];
  assert.deepEqual(buttons.map((b) => [b.dataset.theme, b.title, b.getAttribute('style'), b.textContent]), [
    ['warm', '温暖', 'background:#f59e0b', ''],
    ['cool', '凉爽', 'background:#0369a1', ''],
    ['hi', '高亮', 'background:#facc15', ''],
  ]);
  assert.deepEqual(activeButtons(), []);
  localStorage.setItem('undefined', '"hi"');
  renderThemeButtons();
  assert.deepEqual(activeButtons(), ['hi']);
});

test('clicking a theme button recolours the page, marks it and stores it as a JSON string', () => {
  renderThemeButtons();
  wireThemeButtons();
  document.querySelector('[data-theme="cool"]').click();
  const expected = {
    '--bg': '#f0f9ff', '--card-bg': '#e0f2fe', '--text': '#0c4a6e', '--accent': '#0369a1',
    '--grad': '#0369a1,#4338ca', '--grad2': 'rgba(14,165,233,.35)', '--accent2': '#38bdf8',
    '--accent-bg': '#dbeafe', '--accent-deep': '#075985', '--border': '#bae6fd', '--muted': '#475569',
    '--hover': '#e8f6ff', '--cat-play': '#0e7490', '--on-accent': '#ffffff',
  };
  for (const [name, value] of Object.entries(expected)) assert.equal(rootProperty(name), value, name);
  assert.equal(localStorage.getItem('undefined'), '"cool"');
  assert.equal(storedThemeId(), 'cool');
  assert.deepEqual(activeButtons(), ['cool']);
  assert.match(document.querySelector('header').style.background, /^linear-gradient\(135deg, rgb\(3, 105, 161\), rgb\(67, 56, 202\)\)$/);
  // A later start draws the buttons with the stored one marked.
  renderThemeButtons();
  assert.deepEqual(activeButtons(), ['cool']);
});

test('"hi" outlines every card; "warm" afterwards removes the outlines', () => {
  const cards = [...document.querySelectorAll('.card')];
  assert.ok(cards.length > 5);
  applyTheme('hi');
  for (const card of cards) {
    assert.equal(card.style.outline, '2px solid var(--accent)');
    assert.equal(card.style.outlineOffset, '1px');
  }
  applyTheme('warm');
  for (const card of cards) assert.deepEqual([card.style.outline, card.style.outlineOffset], ['', '']);
});

test('an unknown id, stored or clicked, changes nothing and is not stored', () => {
  applyTheme('cool');
  const before = document.documentElement.getAttribute('style');
  for (const id of ['dark', undefined, null, 'constructor', '']) {
    applyTheme(id);
    assert.equal(document.documentElement.getAttribute('style'), before);
    assert.equal(localStorage.getItem('undefined'), '"cool"');
  }
});
