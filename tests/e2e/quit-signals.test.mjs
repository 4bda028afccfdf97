// A logout, a shutdown or Ctrl+C must not lose the last change: the host ends on SIGTERM, SIGINT
// and SIGHUP the way it does when its window is closed, so a tick made just before is kept.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchApp } from './helpers/app.mjs';
import { openCheckTab, storedTick, toggleFirstTask } from './helpers/check-tab.mjs';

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
      assert.equal(await storedTick(app.driver, tick), tick.checked, `${signal}: ${JSON.stringify(tick)}`);
    });
  }
});
