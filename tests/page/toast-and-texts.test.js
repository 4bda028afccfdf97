import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { showToast } from '../../page/shell/toast.js';
import { applySeoMeta, applyTextTable } from '../../page/shell/text-apply.js';
import { installErrorLogger } from '../../page/foundation/error-logger.js';

test('a toast fades in, starts fading after its duration and is removed 250 ms later', async (t) => {
  for (const [duration, stays] of [[undefined, 1600], [0, 1600], [3500, 3500]]) {
    await t.test(`duration ${duration}`, async () => {
      installDom();
      mock.timers.enable({ apis: ['setTimeout'] });
      try {
        const toast = showToast('<b>已导出</b>', duration);
        assert.equal(toast.parentNode, document.body);
        assert.equal(toast.textContent, '<b>已导出</b>');
        assert.equal(toast.style.opacity, '0');
        assert.equal(toast.style.pointerEvents, 'none');
        await new Promise((resolve) => requestAnimationFrame(resolve));
        assert.equal(toast.style.opacity, '1');
        mock.timers.tick(stays - 1);
        assert.equal(toast.style.opacity, '1');
        mock.timers.tick(1);
        assert.equal(toast.style.opacity, '0');
        mock.timers.tick(249);
        assert.equal(toast.parentNode, document.body);
        mock.timers.tick(1);
        assert.equal(toast.parentNode, null);
      } finally {
        mock.timers.reset();
      }
    });
  }
});

test('the text table fills the document and ends with the share title', () => {
  installDom();
  const texts = applyTextTable();
  assert.equal(document.querySelector('.header-title').textContent, '晴日簿qingribu');
  assert.equal(document.querySelector('.header-logo').getAttribute('src'), './assets/icons/logo.png');
  assert.equal(document.title, '晴日簿 qingribu - 本地优先的个人效率助手');
  assert.equal(document.getElementById('guideWelcomeTitle').textContent, '晴日簿qingribu');
  assert.equal(document.getElementById('guideWelcomeSub').textContent, texts.guide.welcomeSub);
  assert.equal(document.querySelector('.guide-step[data-step="2"] .guide-sub').textContent, '这些信息会显示在标题栏，可随时修改。');
  assert.equal(document.querySelector('.guide-step[data-step="3"] .guide-sub').textContent, '一键载入示例数据，也可从空白开始。');
  assert.equal(document.getElementById('guideDoneSub').textContent, '准备好啦，开启功能引导。');
  assert.equal(document.querySelector('footer').textContent, texts.footer);
  assert.equal(document.querySelectorAll('#footerHtml a[target="_blank"][rel="noopener"]').length, 1);
  assert.equal(document.getElementById('alarmHint').textContent, '📱 今日作息表中可一键添加闹钟');
  assert.equal(document.getElementById('rateHint').textContent, '完成率 ≥80% 优秀 · 60%-80% 良好 · <60% 需要调整节奏');
  assert.ok(document.getElementById('settingsHint').textContent.startsWith('⚙️ 设置说明：'));
  assert.deepEqual([...document.querySelectorAll('#pomodoroTip > li')].map((li) => li.textContent), texts.pomodoro);
  assert.equal(document.querySelector('meta[property="og:title"]').getAttribute('content'), '晴日簿 qingribu');
});

test('texts skip elements the document lacks', () => {
  installDom({ html: '<footer>old</footer>' });
  applyTextTable();
  assert.equal(document.body.children.length, 1);
  assert.ok(document.querySelector('footer').textContent.includes('过好每一天'));
});

test('share tags: found by name or property, created when missing, fallbacks for og texts', () => {
  installDom({ html: '<!doctype html><html><head><meta name="description" content="old"></head><body></body></html>' });
  applySeoMeta(undefined);
  assert.equal(document.head.children.length, 1);
  applySeoMeta({ title: 'T', description: 'D', keywords: '', ogImage: 'i.png' });
  const content = (attr, key) => document.head.querySelector(`meta[${attr}="${key}"]`)?.getAttribute('content');
  assert.equal(document.title, 'T');
  assert.equal(document.head.querySelectorAll('meta[name="description"]').length, 1);
  assert.equal(content('name', 'description'), 'D');
  assert.equal(content('name', 'keywords'), undefined);
  assert.equal(content('property', 'og:title'), 'T');
  assert.equal(content('property', 'og:description'), 'D');
  assert.equal(content('property', 'og:image'), 'i.png');
  assert.equal(content('property', 'og:type'), 'website');
  assert.equal(content('name', 'twitter:card'), 'summary_large_image');
});

test('uncaught errors are logged with their stack, else their message', () => {
  const dom = installDom({ html: '' });
  const logged = mock.method(console, 'error', () => {});
  try {
    installErrorLogger(window);
    const error = new Error('boom');
    window.dispatchEvent(new dom.window.ErrorEvent('error', { error, message: 'boom' }));
    window.dispatchEvent(new dom.window.ErrorEvent('error', { message: 'Script error.' }));
    assert.deepEqual(logged.mock.calls.map((c) => c.arguments), [
      ['GLOBAL_ERR_STACK: ' + error.stack],
      ['GLOBAL_ERR_STACK: Script error.'],
    ]);
  } finally {
    logged.mock.restore();
  }
});
