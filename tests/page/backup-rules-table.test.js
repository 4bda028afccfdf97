// The web edition's backups follow the same rules as the desktop host's store: one table of cases
// (tests/fixtures/backup-rules.json) that the host's unit tests run too, so the two stores cannot
// drift apart in what they keep, which ids they give and accept, and which texts they take.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { freeBackupId, isValidBackupId, isValidReason, parseBackupId } from '../../page/backups/backup-ids.js';
import { isSettingsExport } from '../../page/backups/backup-records.js';
import { KEPT_BEFORE_OPERATION, KEPT_DAILY, rotatedOut } from '../../page/backups/backup-rotation.js';
import { FILE_TYPE } from '../../page/settings-file/settings-file.js';

const RULES = JSON.parse(readFileSync(new URL('../fixtures/backup-rules.json', import.meta.url), 'utf8'));

test('the numbers kept and the export mark', () => {
  assert.deepEqual(
    { keptDaily: KEPT_DAILY, keptBeforeOperation: KEPT_BEFORE_OPERATION, exportMark: FILE_TYPE },
    { keptDaily: RULES.keptDaily, keptBeforeOperation: RULES.keptBeforeOperation, exportMark: RULES.exportMark },
  );
});

test('reasons and ids: exactly the form the stores give', () => {
  for (const reason of RULES.reasons.valid) assert.equal(isValidReason(reason), true, JSON.stringify(reason));
  for (const reason of RULES.reasons.invalid) assert.equal(isValidReason(reason), false, JSON.stringify(reason));
  for (const { id, timeMs, sequence, reason } of RULES.ids.valid) {
    assert.deepEqual(parseBackupId(id), { time: timeMs, sequence, reason }, id);
  }
  for (const id of RULES.ids.invalid) assert.equal(isValidBackupId(id), false, JSON.stringify(id));
});

test('the id a new backup is given', () => {
  for (const { timeMs, reason, taken, id } of RULES.given) assert.equal(freeBackupId(timeMs, reason, taken), id);
});

test('which backups a new one rotates out', () => {
  for (const { name, present, written, removed } of RULES.rotations) {
    assert.deepEqual(rotatedOut([...present, written], written), removed, name);
  }
});

test('which texts are settings exports', () => {
  for (const { text, marked } of RULES.exports) assert.equal(isSettingsExport(text), marked, JSON.stringify(text));
});
