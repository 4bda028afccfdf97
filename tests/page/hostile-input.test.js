// Mark-up and script payloads typed into every text field of the settings page and the guide,
// shown by the reading form, imported through a file and returned by the update service: no
// script runs (the document lets injected handlers and scripts run, and none sets the flag), no
// element is injected, the text shows as typed and the records hold it as typed.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { $, $$, commit, openSettings, stored } from './helpers/settings-page.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { MEMBERS } from '../../page/records/keys.js';
import { redrawAll, switchTab } from '../../page/shell/views.js';
import { saveGuideProfile } from '../../page/onboarding/guide-profile.js';
import { wireReading } from '../../page/reading/reading-wiring.js';
import { wireDataCard } from '../../page/data/data-card-wiring.js';
import { exportText } from '../../page/settings-file/export-file.js';
import { readUpdateAnswer } from '../../page/updates/update-check.js';
import { showUpdateOutcome } from '../../page/updates/update-view.js';
import { PAYLOADS, RUN } from '../fixtures/hostile-texts.js';

// The same shapes with harmless text: what the page draws without any payload.
const BENIGN = '普通的文字';

// Elements and attributes that only injected mark-up could add.
const DANGER = 'script, iframe, object, embed, base, meta[http-equiv], svg:not(.a-done-ic), math, details, xmp, noscript, template, slot, style, input[autofocus], img[src="x"], a[href^="javascript" i], [src^="javascript" i], [href^="data:" i]';
function dangerProfile() {
  const handlers = [...document.querySelectorAll('*')].filter((el) => [...el.attributes].some((a) => a.name.startsWith('on'))).length;
  return { elements: $$(DANGER).length, handlers, title: document.title };
}

// What a text field keeps of typed text (a one-line field drops line breaks), and what mark-up
// can show of it (a NUL never reaches the document).
function typedInto(field, text) {
  field.value = text;
  return field.value;
}
const shown = (text) => text.replaceAll('\u0000', '');

// [selector, where the records keep it]; the number fields take only numbers and are typed into
// all the same.
const SETTINGS_FIELDS = [
  ['[data-sfield="time"]', (r) => r.schedule[0].time],
  ['[data-sfield="content"]', (r) => r.schedule[0].content],
  ['[data-tfield="name"]', (r) => r.tasks[0].name],
  ['[data-tfield="target"]', (r) => r.tasks[0].target],
  ['[data-afield="content"]', (r) => r.alarms[0].content],
  ['[data-afield="time"]', (r) => r.alarms[0].time],
  ['[data-mfield="name"]', (r) => r.shortTermMilestones[0].name],
  ['[data-rfield="name"]', (r) => r.readingPlans[0].name],
  ['[data-rfield="daily"]', null],
  ['[data-rfield="total"]', null],
];
const PROFILE_FIELDS = [['#pfName', (r) => r.profile.name], ['#pfStage', (r) => r.profile.stage]];

const RECORDS = {
  schedule: [{ time: '08:00-09:00', content: '读书', emoji: '📖', type: '学习' }],
  tasks: [{ id: 't1', name: '跳绳', target: '200下', emoji: '🏃' }],
  alarms: [{ time: '08:00', content: '起床', enabled: true, repeat: 'daily' }],
  shortTermMilestones: [{ date: '2026-08-07', name: '读完' }],
  readingPlans: [{ id: 'b1', name: '父与子', mode: 'pages', daily: 10, total: 100, startDate: '2026-08-01' }],
  profile: { name: '小明' },
};

before(() => setClock(() => new Date(2026, 7, 5, 8, 0, 30).getTime()));
after(() => setClock(null));
beforeEach(() => {
  openSettings(RECORDS, { scripts: true });
  wireReading();
  wireDataCard();
  window.alert = () => {};
  localStorage.clear();
});

function drawEverything() {
  redrawAll();
  for (const tab of ['today', 'check', 'timer', 'read', 'settings']) switchTab(tab);
}

// Types `text` into every text field of the settings page, saves the profile and the settings,
// draws every tab, and gives back what each field took.
function typeEverywhere(text) {
  const typed = [];
  for (const [selector, record] of [...PROFILE_FIELDS, ...SETTINGS_FIELDS]) {
    const field = $(selector);
    assert.ok(field, selector);
    const value = typedInto(field, text);
    commit(field, value);
    typed.push({ selector, record, value });
  }
  $('#saveProfile').click();
  $('#saveSettings').click();
  drawEverything();
  return typed;
}

const benign = (() => {
  let profile;
  return () => {
    if (!profile) {
      typeEverywhere(BENIGN);
      profile = dangerProfile();
    }
    return profile;
  };
})();

test('hostile text in every settings field and the guide: nothing runs or is injected, shown and kept as typed', async (t) => {
  const baseline = benign();
  for (const payload of PAYLOADS) {
    await t.test(JSON.stringify(payload.slice(0, 60)), () => {
      openSettings(RECORDS, { scripts: true });
      wireReading();
      localStorage.clear();
      const typed = typeEverywhere(payload);
      assert.equal(window.__pwned, undefined, 'no script ran');
      assert.deepEqual(dangerProfile(), baseline, 'no element injected');
      for (const { selector, record, value } of typed) {
        if (!record) continue;
        assert.equal(record(AppState), value, `records: ${selector}`);
        const member = { '#pfName': 'profile', '#pfStage': 'profile' }[selector];
        if (member) assert.equal(record({ profile: stored('profile') }), value, `stored: ${selector}`);
      }
      for (const member of ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans']) {
        assert.deepEqual(stored(member), JSON.parse(JSON.stringify(AppState[member])), `stored ${member}`);
      }
      // Redrawn fields hold the text as typed: no attribute was broken out of.
      for (const { selector, record, value } of typed) if (record) assert.equal($(selector).value, value, `field ${selector}`);
      const name = typed[0].value;
      assert.equal($('#subTitle .sub-name').textContent, shown(name));
      switchTab('today');
      assert.ok(document.getElementById('todaySchedule').textContent.includes(shown(typed[3].value)), 'schedule shows the text');
      switchTab('read');
      const plan = typed.find((x) => x.selector === '[data-rfield="name"]').value;
      assert.ok([...$('#readBook').options].some((o) => o.textContent === shown(plan)), 'the reading form offers the book as typed');
      assert.ok($('#readingNow').textContent.includes(shown(plan)));

      // The welcome guide's two text fields.
      const guideName = typedInto($('#guideName'), payload);
      const guideStage = typedInto($('#guideStage'), payload);
      saveGuideProfile();
      drawEverything();
      assert.deepEqual([AppState.profile.name, AppState.profile.stage], [guideName, guideStage]);
      assert.deepEqual([stored('profile').name, stored('profile').stage], [guideName, guideStage]);
      assert.equal($('#subTitle .sub-name').textContent, shown(guideName));
      assert.equal(window.__pwned, undefined, 'no script ran');
      assert.deepEqual(dangerProfile(), baseline, 'no element injected');
    });
  }
});

// Every text of every record replaced by `text`.
function recordsOfText(text) {
  return {
    schedule: [{ time: text, content: text, emoji: text, type: text }, { time: '08:00-09:00', content: text, emoji: '📖', type: '学习' }],
    tasks: [{ id: text, name: text, target: text, emoji: text }],
    alarms: [{ time: '08:00', content: text, enabled: true, repeat: 'daily' }, { time: text, content: text, enabled: true, repeat: text }],
    taskCheck: { '2026-08-05': { [text]: true } },
    reading: [{ bookId: text, date: '2026-08-05', amount: 3 }, { bookId: 'b1', date: text, amount: 2 }],
    milestoneDone: { [`2026-08-07||${text}`]: true },
    shortTermMilestones: [{ date: '2026-08-07', name: text }, { date: text, name: text }],
    readingPlans: [{ id: text, name: text, mode: text, daily: 10, total: 100, startDate: text }, { id: 'b1', name: text, mode: 'pages', daily: 1, total: 9 }],
    profile: { name: text, gender: text, birthday: text, stage: text, startDate: text },
  };
}

async function importText(text) {
  const alerts = [];
  window.alert = (message) => alerts.push(message);
  const input = $('#importFile');
  Object.defineProperty(input, 'files', { value: [new window.File([text], 'settings.json')], configurable: true });
  input.dispatchEvent(new window.Event('change', { bubbles: true }));
  for (let waited = 0; waited < 5000 && alerts.length === 0; waited += 5) await new Promise((r) => setTimeout(r, 5));
  return alerts;
}

test('hostile text in every member of an imported file: nothing runs or is injected, kept and shown as in the file', async (t) => {
  assert.deepEqual(await importText(exportText(recordsOfText(BENIGN))), ['导入成功，设置与记录已更新 ✅']);
  drawEverything();
  const baseline = dangerProfile();
  for (const payload of PAYLOADS) {
    await t.test(JSON.stringify(payload.slice(0, 60)), async () => {
      openSettings(RECORDS, { scripts: true });
      wireReading();
      wireDataCard();
      localStorage.clear();
      const records = recordsOfText(payload);
      assert.deepEqual(await importText(exportText(records)), ['导入成功，设置与记录已更新 ✅']);
      drawEverything();
      assert.equal(window.__pwned, undefined, 'no script ran');
      assert.deepEqual(dangerProfile(), baseline, 'no element injected');
      for (const member of MEMBERS) {
        assert.deepEqual(AppState[member], records[member], member);
        assert.deepEqual(stored(member), records[member], `stored ${member}`);
      }
      assert.equal($('#subTitle .sub-name').textContent, shown(payload));
      // Settings fields redrawn from the records hold the text exactly, as far as a one-line
      // field can.
      assert.equal($('#pfName').value, typedInto(document.createElement('input'), payload));
      assert.equal($('[data-tfield="name"]').value, typedInto(document.createElement('input'), payload));
    });
  }
});

test('hostile texts in the update service answer: shown as text, a link only for web addresses', async (t) => {
  for (const payload of [...PAYLOADS, `https://example.test/"><img src=x onerror=${RUN}>`, `https://example.test/?q=<script>${RUN}</script>`]) {
    await t.test(JSON.stringify(payload.slice(0, 60)), () => {
      const before = dangerProfile();
      const body = JSON.stringify({ hasUpdate: true, version: payload, changelog: payload, downloadUrl: payload });
      showUpdateOutcome(readUpdateAnswer(body, '1.0.0'));
      const status = $('#updateStatus');
      assert.equal(window.__pwned, undefined, 'no script ran');
      assert.equal(status.querySelector('strong').textContent, `发现新版本 v${shown(payload)}`);
      // A changelog is shown up to its first 2,000 characters.
      const changelog = Array.from(shown(payload));
      assert.equal(status.querySelector('.up-changelog').textContent, changelog.length > 2000 ? changelog.slice(0, 2000).join('') + '…' : shown(payload));
      const links = status.querySelectorAll('a');
      if (/^https:\/\//.test(payload)) {
        assert.equal(links.length, 1);
        assert.equal(links[0].getAttribute('href'), payload);
        assert.equal(links[0].protocol, 'https:');
      } else {
        assert.equal(links.length, 0, 'no link for an address that is not a web address');
      }
      assert.equal(status.querySelectorAll('*').length, links.length ? 5 : 3, 'only the status mark-up itself');
      assert.deepEqual(dangerProfile(), before, 'no element injected');
    });
  }
});
