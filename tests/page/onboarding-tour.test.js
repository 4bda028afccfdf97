// The feature tour on the real document: its stops in order, the one heading lifted at a time,
// the dots, restarting, skipping, a missing heading, and nothing left lifted at the end.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { getTextTable } from '../../page/foundation/text-table.js';
import { discardDraft, getDraft } from '../../page/records/draft.js';
import { registerViews } from '../../page/register-views.js';
import { switchTab } from '../../page/shell/views.js';
import { endTour, startTour } from '../../page/onboarding/tour.js';
import { wireTour } from '../../page/onboarding/tour-wiring.js';

const STOPS = [
  ['档案', '🙋'], ['作息', '🗓️'], ['任务', '📝'], ['闹钟', '⏰'],
  ['里程碑', '🏁'], ['阅读', '📖'], ['打印', '🖨️'], ['数据', '💾'],
];

installDom();
registerViews();
wireTour();
setClock(() => new Date(2026, 7, 31, 10).getTime());
after(() => setClock(null));

const byId = (id) => document.getElementById(id);
const shown = (id) => byId(id).classList.contains('show');
const headings = () => [...document.querySelectorAll('#tab-settings h3[data-tour-title]')];

// Every heading that shows any sign of being lifted, by its anchor.
const lifted = () => headings()
  .filter((h) => h.classList.contains('tour-focus') || h.style.position || h.style.zIndex)
  .map((h) => [h.dataset.tourTitle, h.style.position, h.style.zIndex]);

const panel = () => ({
  emoji: byId('tourEmoji').textContent,
  title: byId('tourTitle').textContent,
  text: byId('tourText').innerHTML,
  next: byId('tourNext').textContent,
  dots: [...byId('tourDots').children].map((d) => d.className),
});

beforeEach(() => {
  endTour();
  discardDraft();
  switchTab('today');
});

test('the tour walks the eight stops in order, one heading lifted at each, and ends on settings', () => {
  const texts = getTextTable().tour;
  byId('tourBtn').click();
  assert.equal(document.querySelector('.tab-panel.active').id, 'tab-settings');
  assert.ok(getDraft(), 'opening the settings tab took the draft');
  STOPS.forEach(([anchor, emoji], i) => {
    assert.deepEqual(lifted(), [[anchor, 'relative', '10000']], `stop ${i + 1}`);
    const at = panel();
    assert.deepEqual([at.emoji, at.title, at.text], [emoji, texts[i].title, texts[i].text.replace(/&/g, '&amp;')]);
    assert.equal(at.next, i === STOPS.length - 1 ? '完成' : '下一步');
    assert.ok(shown('tourOverlay') && shown('tourMask'));
    byId('tourNext').click();
  });
  assert.deepEqual(lifted(), []);
  assert.deepEqual([shown('tourOverlay'), shown('tourMask')], [false, false]);
  assert.equal(document.querySelector('.tab-panel.active').id, 'tab-settings');
});

test('on stop 3 the first two dots are done, the third active, the rest plain', () => {
  startTour();
  byId('tourNext').click();
  byId('tourNext').click();
  assert.deepEqual(panel().dots, ['tdot done', 'tdot done', 'tdot active', 'tdot', 'tdot', 'tdot', 'tdot', 'tdot']);
});

test('"跳过" ends at once; "功能引导" starts again at stop 1, mid-tour or after the end', async (t) => {
  for (const [stopsBefore, ending] of [[0, 'skip'], [4, 'skip'], [7, 'skip'], [3, 'restart'], [8, 'finish']]) {
    await t.test(`${ending} after ${stopsBefore} presses`, () => {
      startTour();
      for (let i = 0; i < stopsBefore && i < 7; i += 1) byId('tourNext').click();
      if (ending === 'skip') byId('tourSkip').click();
      if (ending === 'finish') byId('tourNext').click();
      if (ending !== 'restart') {
        assert.deepEqual([lifted(), shown('tourOverlay'), shown('tourMask')], [[], false, false]);
      }
      byId('tourBtn').click();
      assert.deepEqual(lifted(), [['档案', 'relative', '10000']]);
      assert.equal(panel().title, '个人档案');
      assert.equal(panel().dots[0], 'tdot active');
    });
  }
});

test('a heading that is missing shows its panel with nothing lifted, and the tour goes on', () => {
  const schedule = document.querySelector('h3[data-tour-title="作息"]');
  const anchor = schedule.dataset.tourTitle;
  delete schedule.dataset.tourTitle;
  try {
    startTour();
    byId('tourNext').click();
    assert.equal(panel().title, '作息表');
    assert.deepEqual(lifted(), []);
    assert.ok(shown('tourOverlay') && shown('tourMask'));
    byId('tourNext').click();
    assert.deepEqual(lifted(), [['任务', 'relative', '10000']]);
  } finally {
    schedule.dataset.tourTitle = anchor;
  }
});
