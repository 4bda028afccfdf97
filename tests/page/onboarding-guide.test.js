// The welcome guide on the real document: where each control leads and what it stores, the
// sample and blank plans, skipping, and the profile it leaves.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { freshPreset } from '../../page/foundation/presets.js';
import { AppState } from '../../page/records/app-state.js';
import { STORAGE_KEYS } from '../../page/records/keys.js';
import { discardDraft, getDraft, snapshotDraft } from '../../page/records/draft.js';
import { registerViews } from '../../page/register-views.js';
import { applyDemoChoice } from '../../page/onboarding/demo-choice.js';
import { openGuideWhenUnnamed, wireGuide } from '../../page/onboarding/guide-wiring.js';
import { openGuide, showGuideStep } from '../../page/onboarding/guide-view.js';
import { endTour } from '../../page/onboarding/tour.js';

const PLAN = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans'];
const LOG = [{ date: '2026-08-30', bookId: 'book1', amount: 12 }];
const CHECKS = { '2026-08-30': { hw: true } };
const DONE = { '2026-08-15||暑假作业完成50%': true };

installDom();
registerViews();
wireGuide();
setClock(() => new Date(2026, 7, 31, 10).getTime());
after(() => setClock(null));

// Keys written to local storage, in order, while a test runs.
let written = [];
const proto = Object.getPrototypeOf(localStorage);
const setItem = proto.setItem;
proto.setItem = function (key, value) {
  written.push(key);
  return setItem.call(this, key, value);
};
after(() => { proto.setItem = setItem; });

const byId = (id) => document.getElementById(id);
const $ = (selector) => document.querySelector(selector);
const stored = (member) => JSON.parse(localStorage.getItem(STORAGE_KEYS[member]));
const shownSteps = () => [...document.querySelectorAll('.guide-step.active')].map((s) => Number(s.dataset.step));
const guideOpen = () => byId('guideOverlay').classList.contains('show');
const tourAt = () => (byId('tourOverlay').classList.contains('show') ? byId('tourTitle').textContent : null);
const keysOf = (...members) => members.map((m) => STORAGE_KEYS[m]);

function typeInto(fields) {
  for (const [id, value] of Object.entries(fields)) byId(id).value = value;
}

beforeEach(() => {
  endTour();
  discardDraft();
  localStorage.clear();
  Object.assign(AppState, {
    schedule: [{ time: '06:00-07:00', content: '晨跑', emoji: '🏃', type: '运动' }],
    tasks: [{ id: 't1', name: '背单词', target: '20个', emoji: '🔤' }],
    alarms: [{ time: '06:00', content: '起床', enabled: true, repeat: 'daily' }],
    shortTermMilestones: [{ date: '2026-09-01', name: '开学' }],
    readingPlans: [{ id: 'book9', name: '草房子', mode: 'pages', daily: 10, total: 300, startDate: '2026-08-01' }],
    reading: structuredClone(LOG),
    taskCheck: structuredClone(CHECKS),
    milestoneDone: structuredClone(DONE),
    profile: null,
  });
  typeInto({ guideName: '', guideBirthday: '', guideStage: '', guideStart: '' });
  for (const card of document.querySelectorAll('.demo-card')) card.classList.remove('selected');
  openGuide();
  written = [];
});

test('each control leads to its step and stores only what it should', async (t) => {
  const cases = [
    { from: 1, control: '[data-step="1"] [data-guide-next]', to: 2, stored: [] },
    { from: 2, control: '[data-step="2"] [data-guide-prev]', to: 1, stored: [] },
    { from: 2, control: '[data-step="2"] [data-guide-next]', to: 3, stored: [] },
    { from: 3, control: '.demo-card[data-demo="blank"] .demo-desc', to: 3, stored: [] },
    { from: 3, control: '[data-step="3"] [data-guide-prev]', to: 2, stored: [] },
    { from: 3, control: '[data-guide-finish-demo]', to: 4, stored: keysOf(...PLAN, 'profile') },
    { from: 4, control: '[data-guide-finish]', to: 'tour', stored: [] },
    { from: 1, control: '[data-guide-skip]', to: 'tour', stored: keysOf('profile') },
  ];
  for (const c of cases) {
    await t.test(`step ${c.from}: ${c.control}`, () => {
      showGuideStep(c.from);
      written = [];
      $(c.control).click();
      if (c.to === 'tour') {
        assert.equal(guideOpen(), false);
        assert.equal(tourAt(), '个人档案');
        assert.equal($('.tab-panel.active').id, 'tab-settings');
      } else {
        assert.equal(guideOpen(), true);
        assert.deepEqual(shownSteps(), [c.to]);
      }
      assert.deepEqual(written, c.stored);
      endTour();
    });
  }
});

test('dots: the current one active, earlier ones done', () => {
  assert.deepEqual(shownSteps(), [1]);
  $('[data-step="1"] [data-guide-next]').click();
  $('[data-step="2"] [data-guide-next]').click();
  const dots = [...document.querySelectorAll('.guide-dots .dot')].map((d) => [d.classList.contains('active'), d.classList.contains('done')]);
  assert.deepEqual(dots, [[false, true], [false, true], [true, false], [false, false]]);
});

test('one choice card at a time; "开始使用" without a choice loads the sample', async (t) => {
  const cards = () => [...document.querySelectorAll('.demo-card.selected')].map((c) => c.dataset.demo);
  showGuideStep(3);
  $('.demo-card[data-demo="blank"] .demo-ic').click();
  $('.demo-card[data-demo="sample"]').click();
  assert.deepEqual(cards(), ['sample']);

  for (const choice of ['sample', 'blank', null]) {
    await t.test(String(choice), () => {
      for (const card of document.querySelectorAll('.demo-card')) card.classList.toggle('selected', card.dataset.demo === choice);
      showGuideStep(3);
      written = [];
      $('[data-guide-finish-demo]').click();
      for (const member of PLAN) {
        const expected = choice === 'blank' ? [] : freshPreset(member);
        assert.deepEqual(AppState[member], expected, member);
        assert.deepEqual(stored(member), expected, `${member} stored`);
      }
      // The log, the check-ins and the milestone marks are neither changed nor written.
      assert.deepEqual([AppState.reading, AppState.taskCheck, AppState.milestoneDone], [LOG, CHECKS, DONE]);
      assert.deepEqual(written.filter((k) => !keysOf(...PLAN, 'profile').includes(k)), []);
    });
  }
});

test('the sample is a fresh copy each time; milestones carry date and name only', () => {
  applyDemoChoice('sample');
  AppState.schedule[0].content = '改过';
  AppState.shortTermMilestones[0].extra = 1;
  applyDemoChoice('sample');
  assert.equal(AppState.schedule[0].content, '起床、洗漱、早餐');
  assert.deepEqual(Object.keys(AppState.shortTermMilestones[0]), ['date', 'name']);
});

test('the plan retakes a draft only when there is one', () => {
  applyDemoChoice('blank');
  assert.equal(getDraft(), null);
  const draft = snapshotDraft();
  draft.profile.name = '未保存';
  applyDemoChoice('sample');
  assert.notEqual(getDraft(), draft);
  assert.deepEqual(getDraft().schedule, freshPreset('schedule'));
  assert.deepEqual(getDraft().profile, {});
});

test('the profile: fields trimmed, dates as given, the gender kept, the subtitle redrawn', () => {
  AppState.profile = { name: '旧名', gender: '女', stage: '一年级' };
  localStorage.setItem(STORAGE_KEYS.profile, JSON.stringify(AppState.profile));
  typeInto({ guideName: '  小红 \t', guideBirthday: '2018-05-01', guideStage: ' 三年级 ', guideStart: '' });
  showGuideStep(3);
  $('[data-guide-finish-demo]').click();
  const expected = { name: '小红', gender: '女', stage: '三年级', birthday: '2018-05-01', startDate: '' };
  assert.deepEqual(AppState.profile, expected);
  assert.deepEqual(stored('profile'), expected);
  assert.deepEqual(getDraft().profile, expected);
  assert.notEqual(getDraft().profile, AppState.profile);
  assert.equal(byId('subTitle').textContent, '👤小红 · 女 · 8岁 · 三年级');
});

test('skipping stores an empty profile unless a name is stored; the data stay', async (t) => {
  const cases = [
    { profile: null, after: {}, written: keysOf('profile') },
    { profile: { gender: '男', stage: '二年级', name: '' }, after: {}, written: keysOf('profile') },
    { profile: { name: '小明', gender: '男' }, after: { name: '小明', gender: '男' }, written: [] },
  ];
  for (const c of cases) {
    await t.test(JSON.stringify(c.profile), () => {
      AppState.profile = structuredClone(c.profile);
      openGuide();
      written = [];
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      $('[data-guide-skip]').dispatchEvent(event);
      assert.equal(event.defaultPrevented, true, 'the link does not navigate');
      assert.deepEqual(AppState.profile, c.after);
      assert.deepEqual(written, c.written);
      assert.equal(AppState.schedule[0].content, '晨跑');
      assert.equal(tourAt(), '个人档案');
      endTour();
    });
  }
});

test('start-up opens the guide only while no name is stored', async (t) => {
  for (const [profile, opens] of [[null, true], [{}, true], [{ name: '' }, true], [{ name: 7 }, false], [{ name: '小明' }, false]]) {
    await t.test(JSON.stringify(profile), () => {
      byId('guideOverlay').classList.remove('show');
      AppState.profile = profile;
      openGuideWhenUnnamed();
      assert.equal(guideOpen(), opens);
    });
  }
});

// Reopened with a plan of the user's own, the guide once came up with an empty name and the sample
// plan chosen: "开始使用" replaced the user's lists without a question and stored name "".
test('"初次见面" with a stored plan starts from the stored profile, keeps the plan by default, and asks before replacing it', async (t) => {
  const cases = [
    { name: 'keep, the default', choose: null, answer: null, replaced: false },
    { name: 'the sample plan, refused', choose: 'sample', answer: false, replaced: false },
    { name: 'the sample plan, confirmed', choose: 'sample', answer: true, replaced: true },
  ];
  for (const { name, choose, answer, replaced } of cases) {
    await t.test(name, () => {
      byId('guideOverlay').classList.remove('show');
      AppState.profile = { name: '小明', stage: '三年级', startDate: '2026-08-01', gender: '男' };
      localStorage.setItem(STORAGE_KEYS.profile, JSON.stringify(AppState.profile));
      localStorage.setItem(STORAGE_KEYS.schedule, JSON.stringify(AppState.schedule));
      const questions = [];
      window.confirm = (question) => {
        questions.push(question);
        return answer;
      };
      byId('reGuideBtn').click();
      assert.deepEqual(shownSteps(), [1]);
      assert.deepEqual(['guideName', 'guideStage', 'guideStart'].map((id) => byId(id).value), ['小明', '三年级', '2026-08-01']);
      assert.equal($('.demo-card.selected').dataset.demo, 'keep');
      showGuideStep(3);
      if (choose) $(`.demo-card[data-demo="${choose}"]`).click();
      $('[data-guide-finish-demo]').click();
      assert.equal(questions.length, choose ? 1 : 0);
      assert.equal(AppState.schedule[0].content, replaced ? '起床、洗漱、早餐' : '晨跑');
      if (answer === false) {
        assert.deepEqual(shownSteps(), [3], 'a refusal stays on the choice');
        return;
      }
      assert.equal(stored('profile').name, '小明');
      assert.equal(stored('profile').gender, '男');
    });
  }
});

test('a first start without any stored plan offers no keep card and replaces without asking', () => {
  assert.equal($('.demo-card[data-demo="keep"]').hidden, true);
  window.confirm = () => assert.fail('nothing to ask on a first start');
  typeInto({ guideName: '小红' });
  $('.demo-card[data-demo="blank"]').click();
  $('[data-guide-finish-demo]').click();
  assert.deepEqual(stored('schedule'), []);
});
