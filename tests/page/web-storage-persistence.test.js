// Asking the browser to keep the web edition's storage: what each answer of the browser leads to,
// and that the question is asked once, at the first write of records. The storage manager here is
// a stand-in for the browser's own decision (the Chromium tests in tests/web/ use the real one).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { noteWrite, resetWriteOutcome } from '../../page/records/write-outcome.js';
import { keepStorageOnFirstWrite, requestPersistentStorage } from '../../page/web/storage-persistence.js';

function browserStorage({ persisted = false, grants = false, fails = false } = {}) {
  const calls = [];
  return {
    calls,
    persisted: async () => { calls.push('persisted'); if (fails) throw new Error('denied'); return persisted; },
    persist: async () => { calls.push('persist'); return grants; },
  };
}

test('the outcome of asking follows what the browser says', async () => {
  const cases = [
    ['no storage manager at all', undefined, 'unsupported', []],
    ['kept already: not asked again', browserStorage({ persisted: true }), 'kept', ['persisted']],
    ['granted on asking', browserStorage({ grants: true }), 'kept', ['persisted', 'persist']],
    ['refused on asking', browserStorage(), 'refused', ['persisted', 'persist']],
    ['the question itself fails', browserStorage({ fails: true }), 'refused', ['persisted']],
  ];
  for (const [name, storage, outcome, calls] of cases) {
    assert.equal(await requestPersistentStorage(storage ?? {}), outcome, name);
    if (storage) assert.deepEqual(storage.calls, calls, name);
  }
});

test('asked at the first stored write only; a failed write does not ask; a refusal is told once', async () => {
  resetWriteOutcome();
  const storage = browserStorage();
  let refusals = 0;
  const stop = keepStorageOnFirstWrite({ storage, onRefused: () => { refusals += 1; } });
  try {
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(storage.calls, [], 'nothing asked before records are written');
    noteWrite('qingribu_tasks_v1', false);
    assert.deepEqual(storage.calls, [], 'a write that failed stored nothing to keep');
    noteWrite('qingribu_tasks_v1', true);
    noteWrite('qingribu_taskcheck_v1', true);
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(storage.calls, ['persisted', 'persist']);
    assert.equal(refusals, 1);
  } finally {
    stop();
  }
});

test('only a promise to keep the storage tells nothing; a browser that cannot be asked is not one', async () => {
  const cases = [
    ['granted', browserStorage({ grants: true }), 0],
    ['a storage manager without persist', { estimate: async () => ({}) }, 1],
    ['no storage manager at all', undefined, 1],
  ];
  for (const [name, storage, told] of cases) {
    resetWriteOutcome();
    let refusals = 0;
    const stop = keepStorageOnFirstWrite({ storage: storage ?? {}, onRefused: () => { refusals += 1; } });
    noteWrite('qingribu_tasks_v1', true);
    noteWrite('qingribu_tasks_v1', true);
    await new Promise((resolve) => setImmediate(resolve));
    stop();
    assert.equal(refusals, told, name);
  }
});
