// Creating a space in a folder and joining one. Creating lays out the manifest and this device's
// file from its records. Joining checks the passphrase against the manifest, takes a backup, adopts
// the space's plan lists and profile, and merges this device's own check-ins, milestones reached
// and reading log into the space, so nothing made before joining is lost.
import { MERGE_TABLE, SYNCED_MEMBERS } from '../records/merge-table.js';
import { mergeMemberIn, readRecords, sameMember, writeMember } from './doc-parts.js';
import { deviceNames, mergeInto, openReplica } from './replica.js';
import { freshKdf, keyCheck, openDeviceFile, verifyKey } from './space-crypto.js';
import { manifestText, parseManifest } from './space-manifest.js';
import { MANIFEST_NAME, deviceIdOfName, randomHexId } from './space-names.js';
import { SyncProblem, asProblem } from './sync-problems.js';

const BEFORE_JOIN = 'before-join-sync';
const MIN_PASSPHRASE = 8;

export function checkNewSpaceForm({ passphrase, repeat, deviceName }) {
  if (String(deviceName ?? '').trim() === '') throw new SyncProblem('no-device-name');
  if ([...String(passphrase ?? '')].length < MIN_PASSPHRASE) throw new SyncProblem('passphrase-short');
  if (passphrase !== repeat) throw new SyncProblem('passphrase-mismatch');
}

// keys: { derive(passphrase, kdf) → derived, keyOf(derived) → CryptoKey, store(spaceId, derived) }.
export async function createSpace({ transport, passphrase, repeat, deviceName, records, keys, iterations }) {
  checkNewSpaceForm({ passphrase, repeat, deviceName });
  const entries = await transport.list();
  if (entries.some((entry) => entry.name === MANIFEST_NAME)) throw new SyncProblem('space-exists');
  const spaceId = randomHexId();
  const deviceId = randomHexId();
  const kdf = freshKdf(iterations);
  const derived = await keys.derive(passphrase, kdf);
  const key = keys.keyOf(derived);
  const text = manifestText({ spaceId, kdf, check: await keyCheck(key, spaceId) });
  await keys.store(spaceId, derived);
  await transport.writeOwn(MANIFEST_NAME, new TextEncoder().encode(text));
  const doc = openReplica();
  const values = records.values(SYNCED_MEMBERS);
  doc.transact(() => {
    for (const member of SYNCED_MEMBERS) writeMember(doc, member, values[member]);
    deviceNames(doc).set(deviceId, deviceName.trim());
  }, 'local');
  return { space: { spaceId, manifestText: text }, deviceId, deviceName: deviceName.trim(), key, doc };
}

// spaceId: the space a join link named, or null for whichever the folder or address holds.
export async function joinSpace({ transport, passphrase, deviceName, records, keys, backup, spaceId: expected = null, onProgress = () => {} }) {
  if (String(deviceName ?? '').trim() === '') throw new SyncProblem('no-device-name');
  const entries = await transport.list();
  if (!entries.some((entry) => entry.name === MANIFEST_NAME)) throw new SyncProblem('not-a-space');
  const text = new TextDecoder().decode(await transport.read(MANIFEST_NAME));
  const manifest = parseManifest(text);
  if (expected !== null && manifest.spaceId !== expected) throw new SyncProblem('other-space', MANIFEST_NAME);
  const derived = await keys.derive(String(passphrase ?? ''), manifest.kdf);
  const key = keys.keyOf(derived);
  await verifyKey(key, manifest.spaceId, manifest.check);
  const { spaceId } = manifest;
  const doc = openReplica();
  const problems = [];
  const files = entries.filter((entry) => deviceIdOfName(entry.name) !== null);
  let merged = 0;
  for (const [index, { name }] of files.entries()) {
    onProgress({ step: 'read', done: index, total: files.length });
    try {
      const { fresh } = await openDeviceFile(key, spaceId, deviceIdOfName(name), await transport.read(name), name);
      for (const segment of fresh) mergeInto(doc, segment);
      merged += 1;
    } catch (error) {
      problems.push({ file: name, code: asProblem(error, name).code });
    }
  }
  if (!(await backup(BEFORE_JOIN))) throw new SyncProblem('backup-failed');
  await keys.store(spaceId, derived);
  const deviceId = randomHexId();
  const values = records.values(SYNCED_MEMBERS);
  doc.transact(() => {
    for (const member of SYNCED_MEMBERS) {
      // A space with no readable device file yet is laid out from this device's records.
      if (merged === 0) writeMember(doc, member, values[member]);
      else if (MERGE_TABLE[member].join === 'merge') mergeMemberIn(doc, member, values[member]);
    }
    deviceNames(doc).set(deviceId, deviceName.trim());
  }, 'local');
  const joined = readRecords(doc);
  const changed = SYNCED_MEMBERS.filter((member) => !sameMember(member, values[member], joined[member]));
  if (changed.length > 0) {
    try {
      records.apply(Object.fromEntries(changed.map((member) => [member, joined[member]])), changed);
    } catch {
      throw new SyncProblem('storage-full');
    }
  }
  return { space: { spaceId, manifestText: text }, deviceId, deviceName: deviceName.trim(), key, doc, problems };
}
