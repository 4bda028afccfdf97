// The whole start-up sequence against the real document, with timers and the date mocked.
import { test, mock, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';

const START = new Date(2026, 7, 31, 10, 0, 0).getTime(); // Monday 2026-08-31, 10:00 local
let run = 0;

async function startPage(stored = {}) {
  installDom();
  localStorage.clear();
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  mock.timers.enable({ apis: ['setInterval', 'setTimeout', 'Date'], now: START });
  run += 1;
  await import(`../../page/main.js?start=${run}`);
}

afterEach(() => mock.timers.reset());

const byId = (id) => document.getElementById(id);
const activeTab = () => [...document.querySelectorAll('.tab-panel.active')].map((e) => e.id);

test('first start with empty storage draws the header and the Today view and writes nothing', () =>
  startPage().then(() => {
    assert.equal(byId('dateBadge').textContent, '📅 2026-08-31 周一 · 已陪伴你 1 天 10:00:00');
    assert.equal(byId('subTitle').textContent, '');
    assert.equal(document.querySelectorAll('#catBadges .cat-badge').length, 4);
    assert.deepEqual([...document.querySelectorAll('#themeBtns .theme-btn')].map((b) => b.dataset.theme), ['warm', 'cool', 'hi']);
    assert.equal(document.querySelectorAll('.theme-btn.active').length, 0);
    assert.equal(document.documentElement.getAttribute('style'), null);
    assert.ok(byId('todaySchedule').children.length > 0, 'Today view drawn');
    assert.equal(byId('readDate').value, '2026-08-31');
    assert.equal(document.title, '晴日簿 qingribu - 本地优先的个人效率助手');
    assert.equal(document.querySelector('.header-title').textContent, '晴日簿qingribu');
    assert.ok(document.querySelector('footer').textContent.endsWith('过好每一天，从晴日簿开始'));
    assert.deepEqual(activeTab(), ['tab-today']);
    // The welcome guide greets a first start at step 1, its texts already in place.
    assert.ok(byId('guideOverlay').classList.contains('show'));
    assert.deepEqual([...document.querySelectorAll('.guide-step.active, .guide-dots .dot.active')].map((e) => e.dataset.step ?? e.dataset.dot), ['1', '1']);
    assert.equal(byId('guideWelcomeTitle').textContent, '晴日簿qingribu');
    assert.equal(byId('guideDoneSub').textContent, '准备好啦，开启功能引导。');
    assert.equal(localStorage.length, 0);

    // The header clock runs every second.
    mock.timers.tick(1000);
    assert.equal(byId('clock').textContent, '10:00:01');

    // Navigation and theme clicks are handled document-wide.
    document.querySelector('.nav-btn[data-tab="check"] .n-icon').click();
    assert.deepEqual(activeTab(), ['tab-check']);
    assert.ok(byId('taskList').children.length > 0, 'check-in drawn when opened');
    document.querySelector('.theme-btn[data-theme="cool"]').click();
    assert.equal(localStorage.getItem('undefined'), '"cool"');
  }));

test('a later start applies the stored theme and shows the stored profile', () =>
  startPage({
    undefined: '"cool"',
    qingribu_profile_v1: JSON.stringify({ name: '小明', stage: '三年级', startDate: '2026-08-30' }),
  }).then(() => {
    assert.equal(document.documentElement.style.getPropertyValue('--bg'), '#f0f9ff');
    assert.deepEqual([...document.querySelectorAll('.theme-btn.active')].map((b) => b.dataset.theme), ['cool']);
    assert.equal(byId('subTitle').textContent, '👤小明 · 始于2026.08.30 · 三年级');
    assert.equal(byId('guideOverlay').classList.contains('show'), false);
    assert.ok(byId('dateBadge').textContent.includes('已陪伴你 2 天'));
  }));
