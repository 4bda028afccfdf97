// The served document: head tags, every id the script looks up (exactly once, before and after
// start-up), the navigation and the static labels, read from dist/index.html as Chromium parses it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowserSession } from './helpers/browser-session.mjs';

const IDS = [
  'app-header', 'themeBtns', 'subTitle', 'catBadges', 'dateBadge', 'app-nav',
  'tab-today', 'tab-check', 'tab-timer', 'tab-read', 'tab-settings',
  'footerHtml', 'settingsHint', 'alarmHint', 'rateHint', 'pomodoroTip', 'guideWelcomeTitle', 'guideWelcomeSub', 'guideDoneSub',
  'printCard', 'todayAlarmsCard', 'printCheckCard',
  'todaySchedule', 'todayProgressTag', 'todayTasks', 'todayTaskTag', 'milestoneList', 'todayAlarms', 'todayAlarmTag',
  'checkDateTag', 'taskList', 'todayCount', 'todayTotal', 'resetTodayBtn', 'weekBar', 'weekStat', 'weekRate', 'streakBox',
  'weekDays', 'milestoneCheckList', 'holidayCard', 'calFilter', 'calYear', 'calGrid', 'calTip', 'calFigures',
  'paceCard', 'readingPace', 'readingWeeks', 'printSummary',
  'printSchedule', 'printTasks', 'printMilestones', 'printModuleBtn', 'printModuleArea',
  'timerDisplay', 'timerMode', 'timerStart', 'timerPause', 'timerReset',
  'readingNow', 'readingDone', 'doneCountTag', 'readBook',
  'readForm', 'readDate', 'readAmount', 'readHint', 'readLogList', 'exportReadLog', 'clearReadLog',
  'saveProfile', 'scheduleProp', 'setSchedule', 'addScheduleRow', 'setTasks', 'addTaskRow', 'setAlarms', 'setMilestones',
  'addMilestoneRow', 'setReadingPlans', 'addReadingPlanRow', 'saveSettings', 'resetSettings',
  'exportSettings', 'importSettings', 'importFile', 'restoreDefaults', 'backupBox', 'backupList', 'openBackupFolder',
  'updateVersion', 'checkUpdateBtn', 'updateStatus',
  'guideOverlay', 'guideName', 'guideBirthday', 'guideStage', 'guideStart', 'reGuideBtn',
  'tourMask', 'tourOverlay', 'tourEmoji', 'tourTitle', 'tourText', 'tourDots', 'tourSkip', 'tourNext', 'tourBtn',
];

// [selector, attribute, value] of the head, in document order.
const HEAD = [
  ['meta[charset]', 'charset', 'UTF-8'],
  ['meta[name="viewport"]', 'content', 'width=device-width, initial-scale=1.0, viewport-fit=cover'],
  ['meta[name="apple-mobile-web-app-capable"]', 'content', 'yes'],
  ['meta[name="apple-mobile-web-app-status-bar-style"]', 'content', 'default'],
  ['meta[name="apple-mobile-web-app-title"]', 'content', '晴日簿'],
  ['meta[name="mobile-web-app-capable"]', 'content', 'yes'],
  ['meta[name="theme-color"]', 'content', '#f59e0b'],
  ['meta[name="msapplication-TileColor"]', 'content', '#f59e0b'],
  ['link[rel="shortcut icon"]', 'href', './favicon.ico'],
  ['link[rel="icon"][sizes="192x192"]', 'href', './assets/icon-192-Dg68OXUo.png'],
  ['link[rel="apple-touch-icon"]', 'href', './assets/icon-192-Dg68OXUo.png'],
  ['link[rel="icon"]:not([sizes])', 'href', './assets/icon-192-Dg68OXUo.png'],
  ['link[rel="manifest"]', 'href', './manifest.json'],
  ['title', 'text', '晴日簿 qingribu - 本地优先的个人效率助手'],
  ['meta[name="description"]', 'content', '晴日簿是一款本地优先的个人效率管理工具，统一管理作息、任务、打卡、阅读与里程碑，数据只存在你自己的设备上，不注册、不上云。'],
  ['meta[name="keywords"]', 'content', '晴日簿,个人效率,作息管理,任务打卡,阅读计划,里程碑,本地优先,隐私保护,时间管理'],
  ['meta[property="og:title"]', 'content', '晴日簿 qingribu'],
  ['meta[property="og:description"]', 'content', '本地优先的个人效率助手：作息、任务、打卡、阅读一处搞定，数据只属于你。'],
  ['meta[property="og:image"]', 'content', './assets/icons/icon-512.png'],
  ['meta[property="og:type"]', 'content', 'website'],
  ['meta[name="twitter:card"]', 'content', 'summary_large_image'],
  ['script[type="module"][crossorigin]', 'src', './assets/index-DTTNLItR.js'],
  ['link[rel="stylesheet"][crossorigin]', 'href', './assets/index-RNG5HH_t.css'],
];

// Static labels as the document holds them: [selector, text]. Headings are compared without
// their counter tag.
const TEXTS = [
  ['#tab-today .card:nth-child(1) h2', '🗓️ 今日作息表'],
  ['#tab-today .card:nth-child(2) h2', '⏰ 今日提醒'],
  ['#tab-today .card:nth-child(3) h2', '📌 今日任务速览'],
  ['#tab-today .card:nth-child(4) h2', '🏆 本周里程碑'],
  ['#todayProgressTag', '0/12'], ['#todayAlarmTag', '0 项'], ['#todayTaskTag', '0 项'],
  ['#tab-check .card:nth-child(1) h2', '✅ 每日任务打卡'],
  ['.check-today-count', '今日已打卡 0 / 0 项'], ['#resetTodayBtn', '重置今日'],
  ['#tab-check .card:nth-child(2) h2', '📊 本周完成率'],
  ['#weekStat', '本周完成 0/0'], ['#weekRate', '0%'], ['#streakBox', '🔥 连续打卡 0 天'],
  ['#tab-check .card:nth-child(3) h2', '🗓️ 假期打卡日历'],
  ['label:has(#calFilter)', '任务 全部任务'], ['label:has(#calYear)', '时间 本期'],
  ['#tab-check .card:nth-child(4) h2', '🎯 短期里程碑'],
  ['.timer-card h2', '🍅 番茄钟'], ['#timerDisplay', '25:00'], ['#timerMode', '📚 学习时间（25分钟）'],
  ['#timerStart', '▶️ 开始'], ['#timerPause', '⏸️ 暂停'], ['#timerReset', '↩️ 重置'],
  ['#tab-timer .card:nth-child(2) h2', '💡 番茄钟小贴士'],
  ['#tab-read .card:nth-child(1) h2', '📖 阅读计划与记录'],
  ['#tab-read .sub-h:nth-of-type(1)', '📚 当前在读'], ['#tab-read .sub-h:nth-of-type(2)', '✍️ 记录今天进度'],
  ['#tab-read .sub-h:nth-of-type(3)', '📝 进度明细（点 ✕ 可删除）'],
  ['#readForm button[type="submit"]', '＋ 记录'], ['#exportReadLog', '📤 导出'], ['#clearReadLog', '🗑️ 清空'],
  ['#tab-read .card:nth-child(2) h2', '📈 阅读与计划'], ['#paceCard .sub-h', '📊 最近八周每周读了多少'],
  ['#tab-read .card:nth-child(3) h2', '✅ 已读完'], ['#doneCountTag', '0 本'],
  ['#saveProfile', '💾 保存档案'], ['#reGuideBtn', '初次见面'], ['#tourBtn', '功能引导'],
  ['#addScheduleRow', '＋ 添加作息项'], ['#addTaskRow', '＋ 添加任务'], ['#addMilestoneRow', '＋ 添加里程碑'],
  ['#addReadingPlanRow', '＋ 添加书'], ['#saveSettings', '💾 保存设置'], ['#resetSettings', '↩️ 撤销本次修改'],
  ['#printModuleBtn', '🖨️ 打印选中内容'], ['#exportSettings', '⬇️ 导出'], ['#importSettings', '⬆️ 导入'],
  ['#restoreDefaults', '🏠 恢复默认'], ['.version-line', '当前版本：—'], ['#checkUpdateBtn', '检查更新'],
  ['label:has(#printSchedule)', '作息表'], ['label:has(#printTasks)', '每日任务'], ['label:has(#printMilestones)', '短期里程碑'],
  ['label:has(#printSummary)', '暑假总结'],
  ['.app-footer', '晴日簿 · 数据保存在本浏览器（设置与记录）'],
  ['.header-title', '晴日簿'], ['#dateBadge', '📅 加载中…'],
  ['[data-step="1"] [data-guide-next]', '开始设置'], ['[data-guide-skip]', '暂不设置，直接进入'],
  ['[data-step="2"] .guide-title', '先认识一下你'], ['[data-step="3"] .guide-title', '想要怎样的开局？'],
  ['[data-demo="sample"] .demo-title', '载入示例数据'],
  ['[data-demo="sample"] .demo-desc', '自带一份暑期作息表、每日任务、提醒与阅读计划，开箱即用。'],
  ['[data-demo="blank"] .demo-title', '全新空白数据'],
  ['[data-demo="blank"] .demo-desc', '从零开始，所有模块留空，由你自己慢慢添加。'],
  ['[data-guide-finish-demo]', '开始使用'], ['[data-step="4"] .guide-title', '设置完成！'], ['[data-guide-finish]', '进入应用'],
  ['#tourEmoji', '👋'], ['#tourSkip', '跳过'], ['#tourNext', '下一步'],
];

const NAV = [['today', '🏠', '今日'], ['check', '✅', '打卡'], ['timer', '🍅', '番茄钟'], ['read', '📖', '阅读'], ['settings', '⚙️', '设置']];
const TOUR_TITLES = ['档案', '作息', '任务', '闹钟', '里程碑', '阅读', '打印', '数据'];

let session;
let raw; // a page whose document is the served index.html parsed without running its script

before(async () => {
  session = await startBrowserSession();
  raw = await session.openPage({ contextOptions: { javaScriptEnabled: false } });
});
after(() => session?.close());

describe('served document', () => {
  test('holds every looked-up id exactly once', async () => {
    const counts = await raw.evaluate((ids) => ids.map((id) => [id, document.querySelectorAll(`[id="${id}"]`).length]), IDS);
    assert.deepEqual(counts.filter(([, n]) => n !== 1), []);
  });

  test('head carries the tags of the table, in order', async () => {
    const found = await raw.evaluate((rows) => rows.map(([selector, attr]) => {
      const el = document.head.querySelector(selector);
      if (!el) return [selector, null, -1];
      return [selector, attr === 'text' ? el.textContent : el.getAttribute(attr), [...document.head.children].indexOf(el)];
    }), HEAD);
    assert.equal(await raw.evaluate(() => document.documentElement.lang), 'zh-CN');
    assert.deepEqual(found.map(([s, v]) => [s, v]), HEAD.map(([s, , v]) => [s, v]));
    const order = found.map(([, , i]) => i);
    assert.deepEqual(order, [...order].sort((a, b) => a - b), 'head tags out of order');
  });

  test('navigation has five tabs in order, "today" active with its panel', async () => {
    const nav = await raw.evaluate(() => [...document.querySelectorAll('#app-nav .nav-btn')].map((b) => [
      b.dataset.tab, b.querySelector('.n-icon').textContent, b.querySelector('.n-label').textContent]));
    assert.deepEqual(nav, NAV);
    const active = await raw.evaluate(() => [...document.querySelectorAll('.active')].map((el) => el.id || el.className));
    assert.deepEqual(active, ['nav-today', 'tab-today', 'guide-step active', 'dot active']);
  });

  test('static labels read exactly as designed', async () => {
    const texts = await raw.evaluate((rows) => rows.map(([selector]) => {
      const el = document.querySelector(selector);
      if (!el) return [selector, null];
      const own = el.tagName === 'H2'
        ? [...el.childNodes].filter((n) => !(n.classList?.contains('tag'))).map((n) => n.textContent).join('')
        : el.textContent;
      return [selector, own.trim()];
    }), TEXTS);
    assert.deepEqual(texts, TEXTS);
  });

  test('settings headings carry the tour anchors; the update heading none', async () => {
    const titles = await raw.evaluate(() => [...document.querySelectorAll('#tab-settings .set-group > h3')]
      .map((h) => h.dataset.tourTitle ?? null));
    assert.deepEqual(titles, [...TOUR_TITLES, null]);
  });

  test('form controls have their kinds and limits', async () => {
    const controls = await raw.evaluate(() => ({
      readDate: [readDate.type, readDate.required],
      readAmount: [readAmount.type, readAmount.min, readAmount.placeholder],
      timerPause: [timerPause.disabled, timerPause.className],
      importFile: [importFile.type, importFile.accept],
      printBoxes: [printSchedule.checked, printTasks.checked, printMilestones.checked],
      gender: [...document.querySelector('[data-pf="gender"]').options].map((o) => [o.value, o.text]),
      pf: [...document.querySelectorAll('[data-pf]')].map((el) => [el.dataset.pf, el.type]),
      guide: ['guideName', 'guideBirthday', 'guideStage', 'guideStart'].map((id) => document.getElementById(id).type),
      stagePlaceholders: [document.querySelector('[data-pf="stage"]').placeholder, guideStage.placeholder],
    }));
    assert.deepEqual(controls, {
      readDate: ['date', true],
      readAmount: ['number', '1', '进度'],
      timerPause: [true, 'secondary'],
      importFile: ['file', 'application/json'],
      printBoxes: [true, true, true],
      gender: [['', '请选择'], ['男', '男'], ['女', '女']],
      pf: [['name', 'text'], ['gender', 'select-one'], ['birthday', 'date'], ['stage', 'text'], ['startDate', 'date']],
      guide: ['text', 'date', 'text', 'date'],
      stagePlaceholders: ['如：二年级升三年级', '如：二年级升三年级'],
    });
  });
});

describe('live page after start-up', () => {
  test('still holds every looked-up id exactly once and logs no error', async () => {
    const page = await session.openPage({ storage: { qingribu_profile_v1: JSON.stringify({ name: '小明' }) } });
    await page.waitForSelector('#themeBtns .theme-btn');
    const counts = await page.evaluate((ids) => ids.map((id) => [id, document.querySelectorAll(`[id="${id}"]`).length]), IDS);
    assert.deepEqual(counts.filter(([, n]) => n !== 1), []);
    assert.deepEqual(page.errors.map(String), []);
  });
});
