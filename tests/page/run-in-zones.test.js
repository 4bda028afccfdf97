// Runs the date tests again in a zone east and a zone west of UTC (the latter with daylight saving).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const DATE_TESTS = fileURLToPath(new URL('./date-logic.test.js', import.meta.url));

for (const zone of ['Asia/Shanghai', 'America/Los_Angeles']) {
  test(`date tests pass with TZ=${zone}`, () => {
    const run = spawnSync(process.execPath, ['--test', '--test-reporter=dot', DATE_TESTS], {
      env: { ...process.env, TZ: zone },
      encoding: 'utf8',
    });
    assert.equal(run.status, 0, `TZ=${zone}\n${run.stdout}\n${run.stderr}`);
  });
}
