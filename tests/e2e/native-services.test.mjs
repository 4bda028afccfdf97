// The page's native services through the real host: notifications reach the desktop's
// notification server, links open in the default handler, the bridge refuses unlisted
// commands and answers the version.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { APP_URL, evaluate, inPage, launchApp } from './helpers/app.mjs';
import { showFixture } from './helpers/page-fixtures.mjs';
import { notifications, openedLinks, waitFor } from './helpers/session.mjs';

const APP_ID = 'com.qingribu.app';

describe('native services', () => {
  let app;
  let linksBefore; // the handler's record is shared by the whole session
  before(async () => {
    linksBefore = (await openedLinks()).length;
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  test('Notification.permission becomes "granted" without a prompt and cannot be assigned', async () => {
    await waitFor(async () => (await evaluate(app.driver, () => Notification.permission)) === 'granted', {
      what: 'Notification.permission to read "granted"',
    });
    const assigned = await inPage(app.driver, () => {
      Notification.permission = 'denied';
    });
    assert.deepEqual(assigned, { error: 'Readonly property' });
    assert.equal(await evaluate(app.driver, () => Notification.permission), 'granted');
    assert.equal(await evaluate(app.driver, () => Notification.requestPermission()), 'granted');
  });

  test('a web notification reaches the notification server with its title and body', async () => {
    const cases = [
      { title: '⏰ 读书 30 分钟', options: { body: '提醒时间 08:30' }, body: '提醒时间 08:30' },
      { title: 'Title with "quotes" & <tags>', options: { body: 'line one\nline two' }, body: 'line one\nline two' },
      { title: '只有标题', options: undefined, body: '' },
    ];
    for (const c of cases) {
      await evaluate(app.driver, (title, options) => void new Notification(title, options), c.title, c.options);
    }
    const received = await waitFor(
      async () => {
        const calls = await notifications();
        return cases.every((c) => calls.some((n) => n.title === c.title)) && calls;
      },
      { what: 'every notification at the mock server' },
    );
    for (const c of cases) {
      const note = received.find((n) => n.title === c.title);
      assert.equal(note.body, c.body, `body of "${c.title}"`);
      assert.equal(note.hints['desktop-entry'], APP_ID, `sender identity of "${c.title}"`);
    }
  });

  test('the bridge refuses commands outside the grant list, naming them', async () => {
    for (const command of ['plugin:fs|read', 'plugin:shell|execute', 'plugin:http|fetch', 'nonsense']) {
      const outcome = await inPage(app.driver, (cmd) => window.qingribuBridge.invoke(cmd, {}), command);
      assert.deepEqual(outcome, { error: `Command ${command} not allowed by ACL` }, command);
    }
    // The whole name counts: a granted one with more after a NUL is refused, and the refusal
    // names it in full (the NUL shown as U+FFFD).
    const outcome = await inPage(app.driver, () => window.qingribuBridge.invoke('plugin:app|version\u0000evil', {}));
    assert.deepEqual(outcome, { error: 'Command plugin:app|version\uFFFDevil not allowed by ACL' });
  });

  test('the version comes from the host', async () => {
    assert.equal(await evaluate(app.driver, () => window.qingribu.app.getVersion()), '1.0.0');
    assert.equal(await evaluate(app.driver, () => window.qingribuBridge.invoke('plugin:app|version', {})), '1.0.0');
  });

  test('opening an address outside the accepted pattern fails and opens nothing', async () => {
    const hidden = [
      'https://\u202Eexample.com/', // right-to-left override
      'https://\u00A0example.com/', // no-break space
      'https://\u200Bexample.com/', // zero-width space
      'https://\u3000example.com/', // ideographic space
      'https://a\u0000b', // would reach the handler as "https://a"
      'https://ab\nhttps://evil.example/', // a line feed after the first word characters
      'https://example.com/%zz', // not a well-formed address
    ];
    for (const path of ['mailto:', 'tel:', 'javascript:alert(1)', 'file:///etc/passwd', 'ftp://example.com/', ...hidden]) {
      const outcome = await inPage(app.driver, (p) => window.qingribuBridge.invoke('plugin:shell|open', { path: p }), path);
      assert.ok('error' in outcome, `"${path}" should be refused, got ${JSON.stringify(outcome)}`);
    }
    // The links test below checks that none of these ever reached the handler.
  });

  test('an address the handler cannot be started with is a rejection, not a success', async () => {
    // Longer than one program argument may be, so the handler's launch fails.
    const outcome = await inPage(app.driver, () =>
      window.qingribuBridge.invoke('plugin:shell|open', { path: `https://example.com/${'a'.repeat(200000)}` }),
    );
    assert.ok('error' in outcome, `expected a rejection, got ${JSON.stringify(outcome).slice(0, 200)}`);
    assert.match(outcome.error, /^plugin:shell\|open: could not open "https:\/\/example\.com\/a+": .+/);
  });

  test('invoke with arguments that cannot be sent as JSON rejects at once, saying why', async () => {
    const kinds = ['function', 'symbol', 'bigint', 'cycle', 'nested bigint'];
    const outcomes = await evaluate(
      app.driver,
      (list) => {
        const make = {
          function: () => () => 1,
          symbol: () => Symbol('s'),
          bigint: () => 10n,
          cycle: () => {
            const a = {};
            a.self = a;
            return a;
          },
          'nested bigint': () => ({ options: { title: 't', body: 1n } }),
        };
        const unsettled = new Promise((resolve) => setTimeout(() => resolve({ unsettled: true }), 3000));
        return Promise.all(
          list.map((kind) =>
            Promise.race([
              window.qingribuBridge.invoke('plugin:notification|notify', make[kind]()).then(
                (value) => ({ value }),
                (error) => ({ error: String(error) }),
              ),
              unsettled,
            ]),
          ),
        );
      },
      kinds,
    );
    kinds.forEach((kind, i) => {
      assert.ok(typeof outcomes[i].error === 'string', `${kind}: ${JSON.stringify(outcomes[i])}`);
      assert.match(outcomes[i].error, /^plugin:notification\|notify: the arguments cannot be sent: .+/, kind);
    });
  });

  test('clicking a target="_blank" link, or an icon inside one, opens it outside the window', async () => {
    const links = [
      { id: 'plainLink', href: 'https://example.com/e2e/plain?q=1&lang=zh#top', click: '#plainLink' },
      { id: 'iconLink', href: 'https://example.org/e2e/icon', click: '#iconLink rect' },
      { id: 'mailLink', href: 'mailto:someone@example.com?subject=hi', click: '#mailLink b' },
      { id: 'telLink', href: 'tel:10086', click: '#telLink' },
    ];
    await showFixture(
      app.driver,
      links
        .map(
          (l) =>
            `<p><a id="${l.id}" target="_blank" href="${l.href}">` +
            (l.id === 'iconLink'
              ? '<svg width="24" height="24"><rect width="24" height="24" fill="#f59e0b"/></svg>'
              : '<b>open</b>') +
            '</a></p>',
        )
        .join(''),
    );
    for (const l of links) {
      await app.driver.findElement(By.css(l.click)).click();
    }
    const opened = await waitFor(
      async () => {
        const got = (await openedLinks()).slice(linksBefore);
        return got.length >= links.length && got;
      },
      { what: 'the fake link handler to receive every address' },
    );
    assert.deepEqual([...opened].sort(), links.map((l) => l.href).sort());
    assert.equal(await app.driver.getCurrentUrl(), APP_URL);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
  });
});
