// Records that only an imported file or hand-edited storage can hold: once loaded, every view
// draws them without an error, shows stored text as text, and lets no stored mark-up into the page.
import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { setClock } from '../../page/foundation/clock.js';
import { AppState } from '../../page/records/app-state.js';
import { discardDraft, snapshotDraft } from '../../page/records/draft.js';
import { repairRecords } from '../../page/records/repair.js';
import { redrawAll, switchTab, tabIds } from '../../page/shell/views.js';
import { registerViews } from '../../page/register-views.js';
import { printModules } from '../../page/printing/print-modules.js';
import { categorySummary } from '../../page/settings/category-summary.js';

const PAYLOAD = '<img src=x onerror="window.__leak=1">';

// Raw stored values, member by member, as the parser would hand them over.
const ODD_DATA = [
  {
    name: 'wrong kinds for every member',
    raw: {
      schedule: { time: '07:00' }, tasks: 'hw', alarms: 42, taskCheck: [1, 2], reading: 'x',
      milestoneDone: 'done', shortTermMilestones: { date: '2026-08-15' }, readingPlans: null, profile: 42,
    },
  },
  {
    name: 'list elements that are not records',
    raw: {
      schedule: [null, 7, 'text', [1]], tasks: [null, 'x', []], alarms: [null, 7, 'x'],
      taskCheck: { '2026-08-03': 'yes', '2026-08-04': null }, reading: [null, 1, { bookId: 5 }],
      milestoneDone: { x: 'yes' }, shortTermMilestones: [null, 3, 'x'], readingPlans: [null, 'p'], profile: [],
    },
  },
  {
    name: 'fields of the wrong kind, holding mark-up',
    raw: {
      schedule: [{ time: 800, content: { a: 1 }, emoji: null, type: ['x'], day: 5 }, { time: '08:00-09:00', content: PAYLOAD, emoji: PAYLOAD, type: PAYLOAD }],
      tasks: [{ id: 5, name: 7, target: null, emoji: {} }, { id: PAYLOAD, name: PAYLOAD, target: PAYLOAD, emoji: PAYLOAD }],
      alarms: [{ time: 5, content: 6 }, { time: '09:30', content: PAYLOAD, repeat: PAYLOAD }],
      taskCheck: { '2026-08-03': { [PAYLOAD]: true, 5: 'yes' } },
      reading: [{ bookId: 'b', date: 7, amount: 'x' }],
      milestoneDone: { ['2026-08-05||' + PAYLOAD]: true },
      shortTermMilestones: [{ date: 20260801, name: ['a'] }, { date: '2026-08-05', name: PAYLOAD }, { date: PAYLOAD, name: 'x' }],
      readingPlans: [{ id: 1, name: PAYLOAD, total: 'many' }],
      profile: { name: PAYLOAD, gender: 3, birthday: PAYLOAD, stage: {}, startDate: PAYLOAD },
    },
  },
];

const CONTAINERS = ['todaySchedule', 'todayTasks', 'milestoneList', 'todayAlarms', 'taskList', 'weekDays',
  'milestoneCheckList', 'subTitle', 'catBadges', 'dateBadge', 'printModuleArea',
  'setSchedule', 'scheduleProp', 'setTasks', 'setAlarms', 'setMilestones', 'setReadingPlans'];

registerViews();
after(() => setClock(null));
beforeEach(() => {
  installDom();
  discardDraft();
  setClock(() => new Date(2026, 7, 5, 9, 0).getTime());
  window.print = () => {};
});

test('every view draws odd records as text, with nothing injected', async (t) => {
  for (const { name, raw } of ODD_DATA) {
    for (const withDraft of [false, true]) {
      await t.test(`${name}${withDraft ? ', with a settings draft' : ''}`, () => {
        Object.assign(AppState, repairRecords(structuredClone(raw)));
        if (withDraft) snapshotDraft();
        // Every tab as it is opened (a change redraws only the shown one), then the header.
        for (const tab of tabIds()) switchTab(tab);
        redrawAll();
        for (const id of ['printSchedule', 'printTasks', 'printMilestones']) document.getElementById(id).checked = true;
        printModules();
        const summary = document.createElement('div');
        summary.innerHTML = categorySummary(AppState.schedule);
        document.body.append(summary);
        for (const id of CONTAINERS) {
          const box = document.getElementById(id);
          assert.equal(box.querySelector('img:not(.pm-logo), script'), null, `${id} holds injected mark-up`);
        }
        assert.equal(summary.querySelector('img, script'), null);
        if (raw === ODD_DATA[2].raw) {
          assert.match(document.getElementById('todaySchedule').textContent, /<img src=x/);
          assert.match(document.getElementById('subTitle').textContent, /^👤<img src=x/);
          assert.match(document.getElementById('milestoneCheckList').textContent, /<img src=x/);
          assert.match(document.getElementById('printModuleArea').textContent, /<img src=x/);
          // The settings editors show stored mark-up as the fields' text.
          const values = [...document.querySelectorAll('#tab-settings input, #tab-settings .icon-pick')]
            .map((el) => (el.matches('input') ? el.value : el.textContent));
          assert.equal(values.filter((value) => value === PAYLOAD).length >= 8, true, values.join('\n'));
        }
      });
    }
  }
});
