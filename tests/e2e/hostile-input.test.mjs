// Mark-up and script payloads in the real window, where an injected image's error handler, a
// frame or a script would run: typed with the real keyboard into a few fields, imported through
// the data card in every text a record holds, and returned by the update service. None runs,
// nothing is injected, the text shows and is stored as typed (after a restart too), and no script
// or data address reaches the link handler.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { APP_URL, evaluate, launchApp, replaceStorage, storageItems } from './helpers/app.mjs';
import { openedLinks, waitFor } from './helpers/session.mjs';
import { centred, typeInto } from './helpers/typing.mjs';
import { createUpdateService } from '../../tools/update-service/server.mjs';
import { PAYLOADS as CORPUS, RUN } from '../fixtures/hostile-texts.js';

const PAYLOADS = [
  '<img src=x onerror="window.__pwned=1">',
  '"><img src=x onerror=window.__pwned=1>',
  "' onfocus='window.__pwned=1' autofocus x='",
  '</span></div><svg onload=window.__pwned=1>',
  '<iframe src="javascript:parent.__pwned=1"></iframe>',
];
const FIELDS = ['#pfName', '#setSchedule .s-content', '#setTasks [data-tfield="name"]'];

// Whatever injected mark-up could have left or done in the page.
const injected = (driver) =>
  evaluate(driver, () => ({
    flag: window.__pwned ?? null,
    elements: document.querySelectorAll('img[src="x"], iframe, script, svg[onload], [onerror], [onfocus], [onload]').length,
  }));

const shown = (driver) =>
  evaluate(driver, () => ({
    name: document.querySelector('#subTitle .sub-name')?.textContent ?? null,
    schedule: document.getElementById('todaySchedule').textContent,
    tasks: document.getElementById('todayTasks').textContent,
    stored: {
      name: JSON.parse(localStorage.getItem('qingribu_profile_v1')).name,
      content: JSON.parse(localStorage.getItem('qingribu_schedule_v1'))[0].content,
      task: JSON.parse(localStorage.getItem('qingribu_tasks_v1'))[0].name,
    },
  }));

// Elements and attributes that only injected mark-up could add (the page has no inline handlers),
// with the flag a payload sets when it runs and where the window is. The page's own drawings (the
// reminders' done mark, the holiday calendar, the reading charts) are the only svg it makes.
const DANGER =
  'script, iframe, frame, object, embed, base, meta[http-equiv], svg:not(.a-done-ic, .cal-svg, .pace-svg, .bars-svg), math, details, xmp, ' +
  'noscript, template, slot, style, input[autofocus], img[src="x"], a[href^="javascript" i], ' +
  '[src^="javascript" i], [href^="data:" i]';
const traces = (driver) =>
  evaluate(
    driver,
    (danger) => ({
      flag: window.__pwned ?? null,
      elements: document.querySelectorAll(danger).length,
      handlers: [...document.querySelectorAll('*')].filter((el) => [...el.attributes].some((a) => a.name.startsWith('on'))).length,
      title: document.title,
      url: location.href,
    }),
    DANGER,
  );

const KEYS = {
  schedule: 'qingribu_schedule_v1', tasks: 'qingribu_tasks_v1', alarms: 'qingribu_alarms_v1',
  taskCheck: 'qingribu_taskcheck_v1', reading: 'qingribu_reading_v1', milestoneDone: 'qingribu_milestone_v1',
  shortTermMilestones: 'qingribu_shortterm_v1', readingPlans: 'qingribu_readingplans_v1', profile: 'qingribu_profile_v1',
};
const storedRecords = (driver) =>
  evaluate(driver, (keys) => Object.fromEntries(Object.entries(keys).map(([m, k]) => [m, JSON.parse(localStorage.getItem(k))])), KEYS);

// Every payload in every text of every kind of record, all in one file: one schedule row, task,
// reminder, milestone and reading plan per payload, each text of it the payload itself (ids and
// the keys of the check and milestone maps included); the log has an entry for each plan and one
// naming no plan; the one profile holds all payloads at once. Every second task is ticked today
// and every second milestone reached. Reminder times are payloads too, so none ever fires.
const ALL = CORPUS.join('');
// The card shows a changelog's first 2,000 characters.
const shownChangelog = (text) => (Array.from(text).length > 2000 ? Array.from(text).slice(0, 2000).join('') + '…' : text);
const MISSING = (payload) => `无此书${payload}`;
function hostileRecords(today) {
  return {
    schedule: CORPUS.map((p) => ({ time: p, content: p, emoji: p, type: p })),
    tasks: CORPUS.map((p) => ({ id: p, name: p, target: p, emoji: p })),
    alarms: CORPUS.map((p) => ({ time: p, content: p, enabled: true, repeat: 'daily' })),
    shortTermMilestones: CORPUS.map((p) => ({ date: today, name: p })),
    readingPlans: CORPUS.map((p) => ({ id: p, name: p, mode: 'pages', daily: 10, total: 1000, startDate: today })),
    profile: { name: ALL, gender: CORPUS[1], birthday: CORPUS[2], stage: ALL, startDate: CORPUS[3] },
    taskCheck: { [today]: Object.fromEntries(CORPUS.map((p, i) => [p, i % 2 === 0])) },
    reading: CORPUS.flatMap((p) => [{ bookId: p, date: today, amount: 1 }, { bookId: MISSING(p), date: today, amount: 2 }]),
    milestoneDone: Object.fromEntries(CORPUS.filter((_, i) => i % 2 === 0).map((p) => [`${today}||${p}`, true])),
  };
}

// What each tab draws of those records, read from the document; lists the views draw in an order
// of their own (by time, by date, reached first) are sorted.
const sorted = (rows) => rows.map((row) => JSON.stringify(row)).sort();
const DRAWN = {
  today: () => {
    const cells = (row, classes) => classes.map((c) => row.querySelector(c)?.textContent ?? null);
    const rows = (selector, classes) => [...document.querySelectorAll(selector)].map((row) => cells(row, classes));
    return {
      schedule: rows('#todaySchedule .slot', ['.time', '.txt', '.type']),
      tasks: rows('#todayTasks .task', ['.emoji', '.name', '.target']),
      alarms: rows('#todayAlarms .alarm-item', ['.a-time', '.a-content']),
      milestones: rows('#milestoneList .milestone', ['.m-date', '.m-name']),
    };
  },
  check: () => ({
    tasks: [...document.querySelectorAll('#taskList .task')].map((row) => {
      const box = row.querySelector('input[type="checkbox"]');
      return [box?.dataset.task, box?.checked, row.querySelector('.name')?.textContent, row.querySelector('.target')?.textContent];
    }),
    milestones: [...document.querySelectorAll('#milestoneCheckList .milestone')].map((row) => {
      const button = row.querySelector('button');
      return [row.querySelector('.m-date')?.textContent, row.querySelector('.m-name')?.textContent, button?.dataset.milestone, button?.textContent];
    }),
  }),
  timer: () => ({}),
  read: () => ({
    // The log shows a page at a time; "显示更多" reaches every entry.
    ...(() => {
      for (let pages = 0; pages < 1000 && document.querySelector('[data-logmore]'); pages += 1) {
        document.querySelector('[data-logmore]').click();
      }
      return {};
    })(),
    plans: [...document.querySelectorAll('#readingNow .rn-item')].map((item) => [
      item.querySelector('.rn-name')?.textContent,
      item.querySelector('.rn-done-btn')?.dataset.markdone,
    ]),
    options: [...document.querySelectorAll('#readBook option')].slice(1).map((o) => [o.value, o.textContent]),
    log: [...document.querySelectorAll('#readLogList .rl-book')].map((b) => b.textContent),
  }),
  settings: () => {
    // Each editor shows a page of rows at a time; "显示更多" reaches every row.
    for (let pages = 0; pages < 1000 && document.querySelector('[data-editor-more]'); pages += 1) {
      document.querySelector('[data-editor-more]').click();
    }
    const values = (selector) => [...document.querySelectorAll(selector)].map((field) => field.value);
    return {
      scheduleTime: values('#setSchedule [data-sfield="time"]'),
      scheduleContent: values('#setSchedule [data-sfield="content"]'),
      scheduleIcon: [...document.querySelectorAll('#setSchedule .icon-pick')].map((b) => b.textContent),
      taskName: values('[data-tfield="name"]'),
      taskTarget: values('[data-tfield="target"]'),
      alarms: [...document.querySelectorAll('#setAlarms .alarm-row')].map((row) =>
        ['time', 'content'].map((field) => row.querySelector(`[data-afield="${field}"]`)?.value),
      ),
      milestoneName: values('[data-mfield="name"]'),
      planName: values('[data-rfield="name"]'),
      profile: [document.getElementById('pfName').value, document.getElementById('pfStage').value],
    };
  },
};

function expectedDrawing(today) {
  const day = today.slice(5);
  const reached = (i) => i % 2 === 0;
  return {
    today: {
      schedule: CORPUS.map((p) => [p, `${p} ${p}`, p]),
      tasks: CORPUS.map((p) => [p, p, `目标：${p}`]),
      alarms: sorted(CORPUS.map((p) => [p, p])),
      milestones: sorted(CORPUS.map((p, i) => [day, `${reached(i) ? '✅' : '⏳'} ${p}`])),
    },
    check: {
      tasks: CORPUS.map((p, i) => [p, reached(i), p, `目标：${p}`]),
      milestones: sorted(CORPUS.map((p, i) => [day, p, `${today}||${p}`, reached(i) ? '✅ 已达成' : '标记达成'])),
    },
    timer: {},
    read: {
      plans: CORPUS.map((p) => [`📖 ${p}`, p]),
      options: CORPUS.map((p) => [p, p]),
      log: [...CORPUS, ...CORPUS.map((p) => `未知书(${MISSING(p)})`)].sort(),
    },
    settings: {
      ...Object.fromEntries(
        ['scheduleTime', 'scheduleContent', 'scheduleIcon', 'taskName', 'taskTarget', 'milestoneName', 'planName'].map(
          (list) => [list, CORPUS.map((p) => (list === 'scheduleIcon' ? p : oneLine(p)))],
        ),
      ),
      alarms: sorted(CORPUS.map((p) => [oneLine(p), oneLine(p)])),
      profile: [oneLine(ALL), oneLine(ALL)],
    },
  };
}
// What a one-line field can hold of a text: the text less its line breaks.
const oneLine = (text) => text.replace(/[\r\n]/g, '');

// List by list, naming the first row that differs in a few characters: the long payloads would
// bury a whole-structure diff.
function sameDrawing(drawn, expected, when) {
  const brief = (value) => JSON.stringify(value)?.slice(0, 160);
  for (const [tab, lists] of Object.entries(expected)) {
    for (const [list, rows] of Object.entries(lists)) {
      const got = drawn[tab][list];
      const at = rows.findIndex((row, i) => JSON.stringify(row) !== JSON.stringify(got?.[i]));
      assert.ok(
        at === -1 && got.length === rows.length,
        `${when}, ${tab} tab, ${list}: ${got?.length} rows for ${rows.length}; row ${at} is ${brief(got?.[at])}, expected ${brief(rows[at])}`,
      );
    }
  }
}

// Opens each tab with its navigation button and reads what it draws; the orderless lists sorted.
async function drawing(driver) {
  const out = {};
  for (const [tab, read] of Object.entries(DRAWN)) {
    await driver.findElement(By.css(`.nav-btn[data-tab="${tab}"]`)).click();
    await waitFor(async () => evaluate(driver, (id) => document.getElementById(`tab-${id}`).classList.contains('active'), tab), {
      what: `the ${tab} tab`,
    });
    // A long list draws its first rows at once and the rest after that frame.
    await evaluate(driver, () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))));
    const drawn = await evaluate(driver, read);
    for (const list of ['alarms', 'milestones']) if (tab === 'today' && drawn[list]) drawn[list] = sorted(drawn[list]);
    if (tab === 'check') drawn.milestones = sorted(drawn.milestones);
    if (tab === 'read') drawn.log.sort();
    if (tab === 'settings') drawn.alarms = sorted(drawn.alarms);
    out[tab] = drawn;
  }
  return out;
}

const localDate = (driver) =>
  evaluate(driver, () => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });

async function nextAlert(driver) {
  return waitFor(
    async () => {
      try {
        return await driver.switchTo().alert();
      } catch {
        return false;
      }
    },
    { what: 'an alert' },
  );
}

// A stand-in for a hijacked or broken update service: every check gets `answer`, with the CORS
// headers that let the app's page read it.
function answeringService(answer) {
  const server = createServer((request, response) => {
    const headers = {
      'Access-Control-Allow-Origin': 'app://qingribu',
      'Access-Control-Allow-Headers': 'Content-Type',
      'Access-Control-Allow-Methods': 'POST',
    };
    request.resume();
    request.on('end', () => {
      if (request.method === 'OPTIONS') {
        response.writeHead(204, headers).end();
        return;
      }
      response.writeHead(200, { ...headers, 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(answer.current));
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Points the page at `server`, clicks the check button and waits for the outcome.
async function checkAgainst(driver, server) {
  // The status of the check before is cleared, so the wait sees this check's outcome.
  await evaluate(
    driver,
    (url) => {
      window.__UPDATE_SERVICE_URL__ = url;
      const status = document.getElementById('updateStatus');
      status.className = 'update-status';
      status.textContent = '';
    },
    `http://127.0.0.1:${server.address().port}`,
  );
  await (await centred(driver, '#checkUpdateBtn')).click();
  await waitFor(async () => evaluate(driver, () => /has-update|latest|error/.test(document.getElementById('updateStatus').className)), {
    what: 'the update check to end',
  });
  return evaluate(driver, () => {
    const status = document.getElementById('updateStatus');
    return {
      state: status.className,
      version: status.querySelector('strong')?.textContent ?? null,
      changelog: status.querySelector('.up-changelog')?.textContent ?? null,
      links: [...status.querySelectorAll('a')].map((a) => ({ href: a.getAttribute('href'), resolved: a.href, text: a.textContent })),
      elements: status.querySelectorAll('*').length,
    };
  });
}

describe('hostile text in the real window', () => {
  let app;
  let folder;
  let storageBefore;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'qingribu-e2e-hostile-'));
    app = await launchApp({ profile: { name: '小明' } });
    // The session's profile folder is shared by every test file: leave its storage as found.
    storageBefore = await storageItems(app.driver);
  });
  after(async () => {
    if (app && storageBefore) {
      await replaceStorage(app.driver, Object.entries(storageBefore));
    }
    await app?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test('typed payloads: nothing runs or is injected, shown and stored as typed, after a restart too', async () => {
    const { driver } = app;
    // The page's own script tag is there before anything is typed.
    const clean = await injected(driver);
    assert.equal(clean.flag, null);
    for (const payload of PAYLOADS) {
      await driver.findElement(By.css('.nav-btn[data-tab="settings"]')).click();
      await waitFor(async () => evaluate(driver, () => document.querySelectorAll('#setSchedule .sched-row').length > 0), {
        what: 'the schedule editor',
      });
      for (const selector of FIELDS) await typeInto(driver, selector, payload);
      await (await centred(driver, '#saveProfile')).click();
      await (await centred(driver, '#saveSettings')).click();
      await driver.findElement(By.css('.nav-btn[data-tab="today"]')).click();
      // Give a failed image load, a frame or a focus handler time to fire.
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual(await injected(driver), clean, payload);
      const view = await shown(driver);
      assert.equal(view.name, payload);
      assert.ok(view.schedule.includes(payload), 'the Today view shows the schedule text');
      assert.ok(view.tasks.includes(payload), 'the Today view shows the task name');
      assert.deepEqual(view.stored, { name: payload, content: payload, task: payload });
    }
    await app.restart();
    const last = PAYLOADS.at(-1);
    await waitFor(async () => (await shown(app.driver)).name === last, { what: 'the page after the restart' });
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await injected(app.driver), clean);
    assert.deepEqual((await shown(app.driver)).stored, { name: last, content: last, task: last });
  });
  test('payloads in every text of every record, imported through the chooser: nothing runs, shown and stored as in the file, after a restart too', async () => {
    const { driver } = app;
    const today = await localDate(driver);
    const records = hostileRecords(today);
    const file = path.join(folder, 'hostile.json');
    writeFileSync(file, JSON.stringify({ _type: 'qingribu_settings_export', _v: 1, ...records }, null, 2));
    await driver.findElement(By.css('.nav-btn[data-tab="settings"]')).click();
    const clean = await traces(driver);
    assert.equal(clean.flag, null);

    await driver.findElement(By.id('importFile')).sendKeys(file);
    const alert = await nextAlert(driver);
    assert.equal(await alert.getText(), '导入成功，设置与记录已更新 ✅');
    await alert.accept();

    const expected = expectedDrawing(today);
    for (const when of ['after the import', 'after a restart']) {
      if (when === 'after a restart') await app.restart();
      const current = app.driver;
      const drawn = await drawing(current);
      // Room for a failed image load, a frame or a focus handler to fire.
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual(await traces(current), clean, when);
      sameDrawing(drawn, expected, when);
      assert.equal(await evaluate(current, () => document.querySelector('#subTitle .sub-name')?.textContent), ALL, when);
      assert.deepEqual(await storedRecords(current), records, when);
    }
  });

  test('payloads in the update service answer: shown as text, no script or data address reaches the link handler', async () => {
    const { driver } = app;
    await driver.findElement(By.css('.nav-btn[data-tab="settings"]')).click();
    await waitFor(async () => evaluate(driver, () => document.getElementById('checkUpdateBtn').dataset.bound === '1'), {
      what: 'the check button to be live',
    });
    const clean = await traces(driver);
    const linksBefore = (await openedLinks()).length;

    // The project's own service passes a changelog through as it is and any http(s) address.
    const changelog = CORPUS.join('\n');
    const hostileWeb = `https://example.test/"><img src=x onerror=${RUN}>?q=<script>${RUN}</script>&x=' onclick='${RUN}`;
    const releasesFile = path.join(folder, 'releases.json');
    writeFileSync(releasesFile, JSON.stringify({ qingribu: [{ version: '9.9.9', changelog, downloadUrl: hostileWeb }] }));
    const service = createUpdateService({ releasesFile });
    await new Promise((resolve) => service.listen(0, '127.0.0.1', resolve));
    let shown;
    try {
      shown = await checkAgainst(driver, service);
    } finally {
      service.close();
    }
    assert.equal(shown.state, 'update-status has-update');
    assert.equal(shown.version, '发现新版本 v9.9.9');
    assert.equal(shown.changelog, shownChangelog(changelog));
    assert.equal(shown.links.length, 1);
    assert.equal(shown.links[0].href, hostileWeb, 'the link keeps the address as sent');
    assert.equal(shown.links[0].resolved, new URL(hostileWeb).href);
    assert.equal(shown.elements, 5, 'only the status mark-up itself');
    await (await centred(driver, '#updateStatus a')).click();
    await waitFor(async () => (await openedLinks()).length > linksBefore, { what: 'the link handler to be called' });
    // The handler gets the address the engine resolved, with every breaker escaped.
    assert.deepEqual((await openedLinks()).slice(linksBefore), [new URL(hostileWeb).href]);

    // A hijacked or broken service may answer anything: the texts still show as text, and an
    // address that is not a web address gives no link at all.
    const answer = { current: null };
    const standIn = await answeringService(answer);
    try {
      for (const downloadUrl of [
        `javascript:${RUN}`,
        ` JavaScript:${RUN}//https://qingribu.app/`,
        `java\tscript:${RUN}`,
        `\u0000javascript:${RUN}`,
        `data:text/html,<script>${RUN}</script>`,
        'data:text/html;base64,PHNjcmlwdD53aW5kb3cuX19wd25lZD0xPC9zY3JpcHQ+',
        'file:///etc/passwd',
        'app://qingribu/index.html',
        'mailto:a@example.test',
        '//example.test/download',
        'https:javascript:alert(1)',
      ]) {
        answer.current = { hasUpdate: true, version: ALL, changelog: ALL, downloadUrl };
        const outcome = await checkAgainst(driver, standIn);
        assert.deepEqual(
          outcome,
          { state: 'update-status has-update', version: `发现新版本 v${ALL}`, changelog: shownChangelog(ALL), links: [], elements: 3 },
          JSON.stringify(downloadUrl),
        );
      }
      // Room for anything the answers could have started.
      await new Promise((resolve) => setTimeout(resolve, 500));
    } finally {
      standIn.close();
    }
    assert.deepEqual((await openedLinks()).slice(linksBefore), [new URL(hostileWeb).href], 'nothing else reached the link handler');
    assert.deepEqual(await traces(driver), clean);
    assert.equal(await driver.getCurrentUrl(), APP_URL);
    assert.equal((await driver.getAllWindowHandles()).length, 1);
  });
});
