// A logout, a shutdown or Ctrl+C must not lose the last change: the host ends on SIGTERM, SIGINT
// and SIGHUP the way it does when its window is closed, so a tick made just before is kept.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { evaluate, launchApp } from './helpers/app.mjs';
import { waitFor } from './helpers/session.mjs';

const CHECK_KEY = 'qingribu_taskcheck_v1';

async function openCheckTab(driver) {
  await evaluate(driver, () => document.querySelector('.nav-btn[data-tab="check"]').click());
  await waitFor(async () => evaluate(driver, () => Boolean(document.querySelector('input[data-task]'))), {
    what: 'a task box on the check tab',
  });
}

// Ticks (or unticks) the first task on the check tab through the page's own click handling and
// gives back the task's id, today's date and the new state.
function toggleFirstTask(driver) {
  return evaluate(
    driver,
    (key) => {
      const box = document.querySelector('input[data-task]');
      box.click();
      const stored = JSON.parse(localStorage.getItem(key) || '{}');
      const day = Object.keys(stored).sort().pop();
      return { task: box.getAttribute('data-task'), day, checked: box.checked };
    },
    CHECK_KEY,
  );
}

describe('quit signals', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`a tick made just before ${signal} is there after a restart`, async () => {
      await openCheckTab(app.driver);
      const tick = await app.signalAndRestart(signal, toggleFirstTask); // the signal follows at once
      const stored = await evaluate(app.driver, (key) => JSON.parse(localStorage.getItem(key) || '{}'), CHECK_KEY);
      assert.equal(stored?.[tick.day]?.[tick.task], tick.checked, `${signal}: ${JSON.stringify(stored)}`);
    });
  }
});
