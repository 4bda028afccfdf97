// The "同步" card and the sync runs behind it. A space set up on this device syncs at start, soon
// after each change of a synced member, when the folder changed and every minute; nothing runs
// without one. Changes from other devices reach the records through their one writer, as one
// change, and redraw what is shown. One listener per concern on the document.
import { AppState } from '../records/app-state.js';
import { STORAGE_KEYS } from '../records/keys.js';
import { SYNCED_MEMBERS } from '../records/merge-table.js';
import { applyExternalChange } from '../records/external-change.js';
import { changedKeysSince, flushWrites, revisionOf } from '../records/write.js';
import { onWritten } from '../records/write-outcome.js';
import { elapsedMs, nowMs } from '../foundation/clock.js';
import { backupService } from '../backups/backup-service.js';
import { exportText } from '../settings-file/export-file.js';
import { openReplica } from './replica.js';
import { createSpace, joinSpace } from './space-setup.js';
import { forgetSyncSettings, keepSyncSettings, loadSyncSettings } from './sync-keep.js';
import { syncCardHtml } from './sync-card.js';
import { SyncSession } from './sync-session.js';
import { syncTiming } from './sync-timing.js';
import { asProblem, causeText } from './sync-problems.js';
import { showSyncedFooter } from '../shell/text-apply.js';
import { afterPaint } from '../frames/after-paint.js';

const SYNCED_KEYS = new Set(SYNCED_MEMBERS.map((member) => STORAGE_KEYS[member]));
const timers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (id) => globalThis.clearTimeout(id),
  setInterval: (run, ms) => globalThis.setInterval(run, ms),
  clearInterval: (id) => globalThis.clearInterval(id),
  now: () => elapsedMs(),
};

let applying = false;

// The records as the sync session sees them; a change from another device goes in the one way
// every change from elsewhere goes (the settings draft keeps its edits, the shown view redraws).
function pageRecords() {
  return {
    values: (members) => Object.fromEntries(members.map((member) => [member, AppState[member]])),
    revision: (member) => revisionOf(member),
    changedKeys: (member, revision) => changedKeysSince(member, revision),
    apply(values, members, { fresh = false } = {}) {
      // A put-off write is stored first: the merged values already hold its change, which must not
      // be made a second time on them.
      flushWrites();
      applying = true;
      try {
        applyExternalChange(Object.fromEntries(members.map((member) => [member, values[member]])), { fresh });
      } finally {
        applying = false;
      }
    },
  };
}

async function backup(reason) {
  const service = backupService();
  if (!service) return true;
  try {
    await service.write(reason, exportText(AppState));
    return true;
  } catch {
    return false;
  }
}

// services: the edition's { transport, keys } (editions/): no transport where the edition has none.
export function wireSync(doc = document, services = { transport: null, keys: null }) {
  const card = doc.getElementById('syncCard');
  if (!card) return null;
  const { transport, keys } = services;
  const records = pageRecords();
  const state = { edition: transport ? 'folder' : 'web', joined: false, mode: 'create', folder: '', deviceName: '' };
  let settings = null;
  let session = null;
  let unwatch = null;
  let drawn = '';

  const draw = () => {
    const html = syncCardHtml(state);
    if (html === drawn) return;
    drawn = html;
    card.innerHTML = html;
  };

  const keep = (kept, touched) => keepSyncSettings(settings, kept, touched);

  async function run({ shown = false } = {}) {
    if (!session) return null;
    const onProgress = shown || state.status?.lastSyncMs == null ? (progress) => ((state.progress = progress), draw()) : undefined;
    if (shown) {
      state.busy = true;
      state.progress = { step: 'start', done: 0, total: 0 };
      draw();
    }
    const started = performance.now();
    const status = await session.sync(onProgress);
    // Read back by the sync benchmark of the real window.
    performance.measure('qingribu:sync', { start: started, end: performance.now() });
    state.status = status;
    state.busy = false;
    state.progress = null;
    state.error = '';
    draw();
    return status;
  }

  const timing = syncTiming(() => run(), timers);

  function begin(next, key, doc0) {
    settings = next;
    session = new SyncSession({
      space: next.space,
      deviceId: next.deviceId,
      deviceName: next.deviceName,
      key,
      transport,
      records,
      doc: doc0 ?? openReplica(next.kept?.base, next.kept?.deltas),
      kept: doc0 ? null : next.kept,
      keep,
      backup,
      now: nowMs,
      touched: next.touched,
    });
    state.joined = true;
    state.deviceId = next.deviceId;
    showSyncedFooter(true);
    unwatch = transport.watch(() => timing.folderChanged());
    timing.start();
  }

  function stop() {
    showSyncedFooter(false);
    timing.stop();
    unwatch?.();
    unwatch = null;
    session = null;
  }

  async function setUp(form) {
    const value = (id) => form.querySelector(`#${id}`)?.value ?? '';
    const folder = value('syncFolder').trim();
    const deviceName = value('syncDeviceName').trim();
    const passphrase = value('syncPassphrase');
    const repeat = value('syncPassphraseAgain');
    Object.assign(state, { folder, deviceName, busy: true, error: '', progress: { step: 'start', done: 0, total: 0 } });
    draw();
    try {
      if (folder === '') throw asProblem({ message: 'set_folder: folder-missing: none' });
      state.folderPath = await transport.setFolder(folder);
      const made =
        state.mode === 'create'
          ? await createSpace({ transport, passphrase, repeat, deviceName, records, keys })
          : await joinSpace({ transport, passphrase, deviceName, records, keys, backup, onProgress: (progress) => ((state.progress = progress), draw()) });
      const next = { space: made.space, deviceId: made.deviceId, deviceName: made.deviceName, touched: [] };
      begin(next, made.key, made.doc);
      session.keepState();
      const status = await run({ shown: true });
      if (made.problems?.length) state.status = { ...status, problems: [...status.problems, ...made.problems] };
    } catch (error) {
      const problem = asProblem(error);
      state.error = `${state.mode === 'create' ? '没能创建同步空间' : '没能加入同步空间'}：${causeText(problem.code)}`;
      if (!session) await transport.setFolder(null).catch(() => {});
    }
    state.busy = false;
    state.progress = null;
    draw();
  }

  async function leave() {
    if (!globalThis.confirm?.('退出同步空间吗？本机的记录都会保留，只是不再和其他设备同步。')) return;
    const spaceId = settings?.space.spaceId;
    stop();
    settings = null;
    forgetSyncSettings();
    await keys?.forget(spaceId).catch(() => {});
    await transport.setFolder(null).catch(() => {});
    Object.assign(state, { joined: false, status: null, error: '', message: '已退出同步空间，本机的记录都还在。', folderPath: '' });
    draw();
  }

  doc.addEventListener('click', (event) => {
    const target = event.target;
    if (target?.closest?.('#syncCard #syncNow')) void run({ shown: true });
    else if (target?.closest?.('#syncCard #syncLeave')) void leave();
    else if (target?.closest?.('#syncCard #syncChooseFolder')) {
      void transport?.chooseFolder().then(
        (path) => {
          const input = doc.getElementById('syncFolder');
          if (path && input) input.value = path;
        },
        (error) => ((state.error = causeText(asProblem(error).code)), draw()),
      );
    }
  });
  doc.addEventListener('change', (event) => {
    const input = event.target?.closest?.('#syncCard [data-sync-mode]');
    if (!input) return;
    state.folder = doc.getElementById('syncFolder')?.value ?? state.folder;
    state.deviceName = doc.getElementById('syncDeviceName')?.value ?? state.deviceName;
    state.mode = input.value === 'join' ? 'join' : 'create';
    state.error = '';
    draw();
  });
  doc.addEventListener('submit', (event) => {
    const form = event.target?.closest?.('#syncCard #syncForm');
    if (!form) return;
    event.preventDefault();
    if (!state.busy) void setUp(form);
  });
  onWritten((key) => {
    if (!applying && session && SYNCED_KEYS.has(key)) timing.changed();
  });

  draw();
  const stored = transport ? loadSyncSettings() : null;
  if (stored) {
    state.joined = true;
    state.deviceId = stored.deviceId;
    settings = stored;
    showSyncedFooter(true);
    // Opening the kept state, loading the key and the first sync wait until the first view is on
    // screen and the frame after it has begun: a start with a space set up paints as soon as one
    // without, and its second frame (where the page marks the first view painted) is not held up
    // by that work either.
    const resume = async () => {
      state.folderPath = await transport.folder().catch(() => null);
      let key = null;
      try {
        key = await keys.load(stored.space.spaceId);
      } catch (error) {
        state.status = { devices: [], problems: [], lastSyncMs: null, fatal: { code: asProblem(error).code, file: null } };
      }
      if (key) begin(stored, key);
      else if (!state.status) state.status = { devices: [], problems: [], lastSyncMs: null, fatal: { code: 'no-key', file: null } };
      draw();
    };
    const later = () => afterPaint(doc, resume) ?? void resume();
    if (!afterPaint(doc, later)) void resume();
  }
  return { run, stop };
}
