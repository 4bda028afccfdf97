import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft, snapshotDraft } from '../../page/records/draft.js';
import { renderSubtitle } from '../../page/header/subtitle.js';
import { renderCategoryBadges } from '../../page/header/category-badges.js';

// 学习 and a type outside the table only, so 运动 and 休息 must read 0.
const SCHEDULE = [
  { time: '08:00-08:30', type: '学习' },
  { time: '08:30-10:00', type: '自定义' },
];
const badgeTexts = () => [...document.querySelectorAll('#catBadges span.cat-badge')].map((b) => b.textContent);
setClock(() => new Date(2026, 7, 31, 10).getTime());
after(() => setClock(null));

beforeEach(() => {
  installDom();
  discardDraft();
  AppState.schedule = structuredClone(SCHEDULE);
  AppState.profile = null;
});

const subtitle = () => document.getElementById('subTitle');

test('subtitle shows the profile after the icon as text, the name in a box of its own, and redraws the badges', async (t) => {
  const cases = [
    { profile: { name: '小明' }, name: '小明', text: '小明' },
    { profile: { name: '小明', gender: '', birthday: '', startDate: '', stage: '' }, name: '小明', text: '小明' },
    { profile: { name: '<b>"A&B"</b>', stage: '初一' }, name: '<b>"A&B"</b>', text: '<b>"A&B"</b> · 初一' },
    { profile: { name: '小红', gender: '女', birthday: '2020-09-01' }, name: '小红', text: '小红 · 女 · 5岁' },
    { profile: { name: 7, stage: ['x'] }, name: '7', text: '7' },
  ];
  for (const { profile, name, text } of cases) {
    await t.test(text, () => {
      AppState.profile = profile;
      renderSubtitle();
      assert.equal(subtitle().querySelector('span.sub-ic').textContent, '👤');
      assert.equal(subtitle().querySelector('span.sub-name').textContent, name);
      assert.equal(subtitle().textContent, '👤' + text);
      assert.equal(subtitle().children.length, 2);
      assert.equal(subtitle().title, text, 'the whole line on hover, as the name may be cut');
      assert.equal(document.querySelectorAll('#catBadges .cat-badge').length, 4);
    });
  }
});

test('no name gives an empty subtitle whatever else the profile holds', () => {
  for (const profile of [null, { gender: '男', stage: '三年级', startDate: '2026-08-01' }, { name: '' }, 'text', []]) {
    AppState.profile = profile;
    subtitle().textContent = 'old';
    subtitle().title = 'old';
    renderSubtitle();
    assert.equal(subtitle().innerHTML, '', JSON.stringify(profile));
    assert.equal(subtitle().title, '', JSON.stringify(profile));
  }
  assert.deepEqual(badgeTexts(), []);
});

test('badges: one per category in table order, missing shares read 0, colours at two alphas', () => {
  renderCategoryBadges();
  const badges = [...document.querySelectorAll('#catBadges span.cat-badge')];
  assert.deepEqual(badgeTexts(), ['学习25%', '运动0%', '娱乐0%', '休息0%']);
  assert.equal(badges[0].getAttribute('style'), 'background:#1d4ed833;color:#fff;border:1px solid #1d4ed880');
  assert.equal(badges[3].getAttribute('style'), 'background:#6d28d933;color:#fff;border:1px solid #6d28d980');
});

test('while a draft exists the header shows its profile and schedule', () => {
  AppState.profile = { name: '小明', stage: '三年级' };
  const draft = snapshotDraft();
  draft.profile.name = '小明明';
  draft.schedule.push({ time: '10:00-12:00', type: '运动' });
  renderSubtitle();
  assert.equal(subtitle().textContent, '👤小明明 · 三年级');
  assert.deepEqual(badgeTexts(), ['学习13%', '运动50%', '娱乐0%', '休息0%']);
  // A draft profile without a name empties the subtitle even though the stored one has a name.
  draft.profile.name = '';
  renderSubtitle();
  assert.equal(subtitle().textContent, '');
});

test('header renderers do nothing when their element is missing', () => {
  installDom({ html: '<div></div>' });
  AppState.profile = { name: '小明' };
  renderSubtitle();
  renderCategoryBadges();
  assert.equal(document.body.innerHTML, '<div></div>');
});
