import { test } from 'node:test';
import assert from 'node:assert/strict';
import { presets } from '../../page/foundation/presets.js';
import { emojiCatalog } from '../../page/foundation/emoji-catalog.js';
import { themes, themeProperties } from '../../page/foundation/themes.js';
import { getTextTable } from '../../page/foundation/text-table.js';
import { FEEDBACK_URL } from '../../page/foundation/build-settings.js';
import { escapeHtml } from '../../page/foundation/escape.js';

const VS16 = '\uFE0F';
const ZWJ = '\u200D';
const FAMILY = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}';

test('emoji carry their invisible characters exactly where they belong', () => {
  const withSelector = new Set([
    presets.schedule[2].emoji,
    presets.tasks[2].emoji,
    ...[5, 11, 17, 27, 36, 37].map((n) => emojiCatalog[n - 1].e),
  ]);
  assert.deepEqual([...withSelector], ['✏️', '🖊️', '🍽️', '✂️', '⛰️', '♟️', '🖌️']);
  for (const e of withSelector) assert.ok(e.endsWith(VS16), e);
  assert.equal(presets.schedule[10].emoji, FAMILY);
  assert.equal(emojiCatalog[31].e, FAMILY);
  assert.equal(FAMILY.split(ZWJ).length, 3);
  const all = [...presets.schedule.map((r) => r.emoji), ...presets.tasks.map((r) => r.emoji), ...emojiCatalog.map((r) => r.e)];
  for (const e of all) {
    if (!withSelector.has(e)) assert.ok(!e.includes(VS16), `${e} must not carry a selector`);
    if (e !== FAMILY) assert.ok(!e.includes(ZWJ), e);
  }
  assert.equal(emojiCatalog.length, 40);
  assert.deepEqual([emojiCatalog[0].l, emojiCatalog[39].l], ['起床', '视频']);
});

test('preset schedule has one single-moment row and no day filters', () => {
  assert.deepEqual(presets.schedule.map((r) => r.time).filter((time) => !time.includes('-')), ['21:00']);
  assert.ok(presets.schedule.every((r) => !('day' in r)));
  assert.ok(presets.readingPlans.every((p) => !('finishDate' in p)));
});

test('theme properties follow the mapping order with fallbacks for missing fields', () => {
  const [warm] = themes;
  const { grad2, catPlay, onAccent, ...lacking } = warm;
  const props = themeProperties(lacking);
  assert.deepEqual(props.map(([name]) => name), [
    '--bg', '--card-bg', '--text', '--accent', '--grad', '--grad2', '--accent2', '--accent-bg',
    '--accent-deep', '--border', '--muted', '--hover', '--cat-play', '--on-accent',
  ]);
  assert.deepEqual(props[5], ['--grad2', 'rgba(0,0,0,.2)']);
  assert.deepEqual(props[12], ['--cat-play', '#f59e0b']);
  assert.deepEqual(props[13], ['--on-accent', '#3b2506']);
  assert.deepEqual(themeProperties(themes[1])[1], ['--card-bg', '#e0f2fe']);
});

test('getTextTable gives a fresh deep copy each call', () => {
  const first = getTextTable();
  first.tour[0].title = 'changed';
  first.seo.title = 'changed';
  first.pomodoro.length = 0;
  const second = getTextTable();
  assert.equal(second.tour[0].title, '个人档案');
  assert.equal(second.seo.title, '晴日簿 qingribu - 本地优先的个人效率助手');
  assert.equal(second.pomodoro.length, 4);
  assert.equal(second.tour.length, 8);
  assert.ok(second.footer.endsWith(' · 过好每一天，从晴日簿开始'));
});

test('credits block: feedback link opens outside, GIF inline, seven empty lines', () => {
  const html = getTextTable().footerHtml;
  assert.equal(new URL(FEEDBACK_URL).pathname, '/feedback');
  assert.ok(html.includes(`<a href="${FEEDBACK_URL}" target="_blank" rel="noopener">用户反馈</a>`));
  assert.match(html, /<img src="data:image\/gif;base64,[^"]+" alt="" style="margin: 2px 0px;">/);
  assert.equal(html.split('<div><br></div>').length - 1, 7);
  assert.ok(html.includes('关注视频号：'));
});

test('escapeHtml escapes the four characters and keeps the apostrophe', () => {
  assert.equal(escapeHtml(`<a href="x">Tom & Jerry's</a>`), '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry\'s&lt;/a&gt;');
  assert.equal(escapeHtml('&lt;'), '&amp;lt;');
  assert.equal(escapeHtml(5), '5');
  assert.equal(escapeHtml(null), '');
});
