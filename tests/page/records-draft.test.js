import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { keysWrittenBy } from './helpers/storage-writes.js';
import { AppState } from '../../page/records/app-state.js';
import { STORAGE_KEYS } from '../../page/records/keys.js';
import { discardDraft, getDraft, shownRecords, snapshotDraft } from '../../page/records/draft.js';
import { commitDraft, update } from '../../page/records/write.js';

installDom({ html: '' });
beforeEach(() => {
  localStorage.clear();
  discardDraft();
  Object.assign(AppState, {
    schedule: [{ time: '07:00-08:00', content: '起床' }],
    tasks: [],
    alarms: [{ time: '07:00', content: '起床', enabled: true, repeat: 'daily' }],
    shortTermMilestones: [],
    readingPlans: [{ id: 'book1', name: '父与子', total: 200 }],
    profile: null,
  });
});

test('commit copies the draft into the records and stores the members in the order given', () => {
  const draft = snapshotDraft();
  draft.schedule.push({ time: '09:00-10:00', content: '读书' });
  draft.profile.name = '小明';
  const written = keysWrittenBy(() => commitDraft(['schedule', 'profile']));
  assert.deepEqual(written, [STORAGE_KEYS.schedule, STORAGE_KEYS.profile]);
  assert.deepEqual(AppState.profile, { name: '小明' });
  assert.equal(AppState.schedule.length, 2);
  // The records share nothing with the draft that stays.
  draft.schedule[0].content = '改了';
  assert.equal(AppState.schedule[0].content, '起床');
  assert.equal(getDraft(), draft);
});

test('the header reads the draft while there is one', () => {
  assert.equal(shownRecords(), AppState);
  const draft = snapshotDraft();
  assert.equal(shownRecords(), draft);
  assert.deepEqual(draft.profile, {}, 'no profile reads as an empty one in the draft');
});

test('a change made outside the settings page reaches the records, storage and an open draft', async (t) => {
  const finish = (plans) => {
    const plan = plans.find((p) => p.id === 'book1');
    if (plan) Object.assign(plan, { total: -200, finishDate: '2026-08-20' });
  };
  await t.test('without a draft', () => {
    update('readingPlans', finish);
    assert.equal(getDraft(), null);
    assert.equal(JSON.parse(localStorage.getItem(STORAGE_KEYS.readingPlans))[0].total, -200);
  });
  await t.test('with a draft holding unsaved edits', () => {
    AppState.readingPlans = [{ id: 'book1', name: '父与子', total: 200 }];
    localStorage.setItem(STORAGE_KEYS.readingPlans, JSON.stringify(AppState.readingPlans));
    const draft = snapshotDraft();
    draft.readingPlans[0].name = '未保存的书名';
    draft.readingPlans.unshift({ id: 'book9', name: '新书' });
    update('readingPlans', finish);
    assert.deepEqual(draft.readingPlans[1], { id: 'book1', name: '未保存的书名', total: -200, finishDate: '2026-08-20' });
    assert.deepEqual(AppState.readingPlans[0], { id: 'book1', name: '父与子', total: -200, finishDate: '2026-08-20' });
    assert.notEqual(draft.readingPlans[1], AppState.readingPlans[0]);
  });
});
