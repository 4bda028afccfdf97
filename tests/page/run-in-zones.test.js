// Runs the date tests again in other zones: east and west of UTC, UTC itself, and the zones whose
// daylight saving changes fall on different Sundays (Berlin and Los Angeles in spring and autumn,
// Auckland the other way round).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const DATE_TESTS = ['./date-logic.test.js', './zone-rules.test.js'].map((file) => fileURLToPath(new URL(file, import.meta.url)));
const ZONES = ['Asia/Shanghai', 'UTC', 'Europe/Berlin', 'America/Los_Angeles', 'Pacific/Auckland'];

for (const zone of ZONES) {
  test(`date tests pass with TZ=${zone}`, () => {
    const run = spawnSync(process.execPath, ['--test', '--test-reporter=dot', ...DATE_TESTS], {
      env: { ...process.env, TZ: zone },
      encoding: 'utf8',
    });
    assert.equal(run.status, 0, `TZ=${zone}\n${run.stdout}\n${run.stderr}`);
  });
}
