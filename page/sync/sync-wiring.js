// The "同步" card and the sync runs behind it. A space set up on this device syncs at start, soon
// after each change of a synced member, when the folder changed (or, for a server, the network is
// back or the page shown again) and every minute, backing off after failures; nothing runs without
// one. Changes from other devices reach the records through their one writer, as one change, and
// redraw what is shown. One listener per concern on the document.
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
import { checkNewSpaceForm, createSpace, joinSpace } from './space-setup.js';
import { forgetSyncSettings, keepChangedSyncSettings, keepSyncSettings, loadSyncSettings } from './sync-keep.js';
import { syncCardHtml } from './sync-card.js';
import { SyncSession } from './sync-session.js';
import { syncTiming } from './sync-timing.js';
import { SyncProblem, asProblem, causeText } from './sync-problems.js';
import { parseManifest } from './space-manifest.js';
import { verifyKey } from './space-crypto.js';
import { joinLinkOf, parseJoinLink } from './join-link.js';
import { normaliseServerAddress, normaliseWebEditionAddress } from './server-address.js';
import { showSyncedFooter } from '../shell/text-apply.js';
import { switchTab } from '../shell/views.js';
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

// services: the edition's sync (editions/): { transports: { folder?, server? }, keys, webEdition:
// { url, editable } (where the join link leads), keptInBrowser (the server's account is kept in
// the browser), takeJoinLink() (the join link the page was opened with) }. An edition without
// transports syncs nothing.
export function wireSync(doc = document, services = {}) {
  const card = doc.getElementById('syncCard');
  if (!card) return null;
  const { transports = {}, keys = null } = services;
  const places = ['folder', 'server'].filter((place) => transports[place]);
  const records = pageRecords();
  const state = {
    places,
    keptInBrowser: Boolean(services.keptInBrowser),
    webEditionEditable: Boolean(services.webEdition?.editable),
    joined: false,
    where: places[0] ?? null,
    mode: 'create',
    folder: '',
    server: '',
    user: '',
    deviceName: '',
  };
  let settings = null;
  let session = null;
  let unwatch = null;
  let drawn = '';
  let inFlight = null;
  let focusId = null;
  // The space a join link named: joining another one at that address is refused.
  let expectSpace = null;

  const transportOf = (where) => transports[where] ?? null;

  const draw = () => {
    state.webEditionUrl = settings?.webEditionUrl ?? services.webEdition?.url ?? '';
    state.joinLink =
      settings && state.where === 'server' && state.serverShown?.url ? joinLinkOf(state.webEditionUrl, state.serverShown.url, settings.space.spaceId) : '';
    const html = syncCardHtml(state);
    if (html === drawn) return;
    const active = doc.activeElement;
    if (active && card.contains(active) && active.id) focusId = active.id;
    else if (active && active !== doc.body) focusId = null;
    // What was typed and where the focus was survive a redraw (a sync in the background redraws).
    const typed = [...card.querySelectorAll('input')]
      .filter((input) => input.id && input.type !== 'radio' && !input.readOnly && input.value !== input.defaultValue)
      .map((input) => [input.id, input.value]);
    drawn = html;
    card.innerHTML = html;
    for (const [id, value] of typed) {
      const input = card.querySelector(`#${id}`);
      if (input && !input.readOnly) input.value = value;
    }
    const focus = focusId ? card.querySelector(`#${focusId}`) : null;
    if (!focus) focusId = null;
    else if (!focus.disabled && doc.activeElement !== focus) focus.focus({ preventScroll: true });
  };

  const keep = (kept, touched) => keepSyncSettings(settings, kept, touched);
  const timing = syncTiming(() => run(), timers);

  async function runOnce(shown) {
    const ran = session;
    const onProgress = shown || state.status?.lastSyncMs == null ? (progress) => ((state.progress = progress), draw()) : undefined;
    const started = performance.now();
    const status = await ran.sync(onProgress);
    // Read back by the sync benchmark of the real window.
    performance.measure('qingribu:sync', { start: started, end: performance.now() });
    if (session !== ran) return status;
    state.status = status;
    state.busy = false;
    state.progress = null;
    state.error = '';
    draw();
    timing.report(status);
    return status;
  }

  // One run at a time; a run asked for while one goes on is that one.
  function run({ shown = false } = {}) {
    if (!session) return Promise.resolve(null);
    if (shown) {
      state.busy = true;
      state.progress = { step: 'start', done: 0, total: 0 };
      draw();
    }
    inFlight ??= runOnce(shown).finally(() => {
      inFlight = null;
    });
    return inFlight;
  }

  function begin(next, key, doc0) {
    settings = next;
    const transport = transportOf(next.where);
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
    state.where = next.where;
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

  // The folder or server set for a space that was not made after all, or that was left.
  const letGo = (where) => (where === 'server' ? transportOf('server')?.forgetServer() : transportOf('folder')?.setFolder(null))?.catch(() => {});

  async function setUp(form) {
    const value = (id) => form.querySelector(`#${id}`)?.value ?? '';
    const { where, mode } = state;
    const transport = transportOf(where);
    const passphrase = value('syncPassphrase');
    const repeat = value('syncPassphraseAgain');
    Object.assign(state, { deviceName: value('syncDeviceName').trim(), busy: true, error: '', message: '', progress: { step: 'start', done: 0, total: 0 } });
    if (where === 'folder') state.folder = value('syncFolder').trim();
    else Object.assign(state, { server: value('syncServer').trim(), user: value('syncUser').trim() });
    draw();
    const { deviceName } = state;
    try {
      if (mode === 'create') checkNewSpaceForm({ passphrase, repeat, deviceName });
      if (where === 'folder') {
        if (state.folder === '') throw asProblem({ message: 'set_folder: folder-missing: none' });
        state.folderPath = await transport.setFolder(state.folder);
      } else {
        const link = parseJoinLink(state.server);
        if (link) [state.server, expectSpace] = [link.server, link.spaceId];
        state.serverShown = await transport.setServer({ url: normaliseServerAddress(state.server), user: state.user, password: value('syncPassword') });
        if (mode === 'create') await transport.makeCollection();
      }
      const spaceId = where === 'server' ? expectSpace : null;
      const made =
        mode === 'create'
          ? await createSpace({ transport, passphrase, repeat, deviceName, records, keys })
          : await joinSpace({ transport, passphrase, deviceName, records, keys, backup, spaceId, onProgress: (progress) => ((state.progress = progress), draw()) });
      const next = { space: made.space, deviceId: made.deviceId, deviceName: made.deviceName, touched: [], where };
      begin(next, made.key, made.doc);
      session.keepState();
      const status = await run({ shown: true });
      if (made.problems?.length) state.status = { ...status, problems: [...status.problems, ...made.problems] };
    } catch (error) {
      const problem = asProblem(error);
      const code = problem.code === 'other-space' && expectSpace ? 'link-other-space' : problem.code;
      state.error = `${mode === 'create' ? '没能创建同步空间' : '没能加入同步空间'}：${causeText(code)}`;
      if (!session) await letGo(where);
    }
    state.busy = false;
    state.progress = null;
    draw();
  }

  async function leave() {
    if (!globalThis.confirm?.('退出同步空间吗？本机的记录都会保留，只是不再和其他设备同步。')) return;
    const spaceId = settings?.space.spaceId;
    const where = settings?.where ?? state.where;
    stop();
    settings = null;
    expectSpace = null;
    forgetSyncSettings();
    await keys?.forget(spaceId).catch(() => {});
    await letGo(where);
    Object.assign(state, { joined: false, status: null, error: '', message: '已退出同步空间，本机的记录都还在。', folderPath: '', serverShown: null, addOpen: false });
    draw();
  }

  // A user name or password the server refused, changed: the paused sync goes on.
  async function changeCredentials(form) {
    const value = (id) => form.querySelector(`#${id}`)?.value ?? '';
    state.busy = true;
    state.error = '';
    draw();
    try {
      // A join link pasted here names the address as well; its space must be this one.
      const typed = form.querySelector('#syncServer') ? value('syncServer').trim() : null;
      const link = typed === null ? null : parseJoinLink(typed);
      if (link && link.spaceId !== settings.space.spaceId) throw new SyncProblem('link-other-space');
      const url = state.serverShown?.url ?? link?.server ?? normaliseServerAddress(typed);
      state.serverShown = await transportOf('server').setServer({ url, user: value('syncUser'), password: value('syncPassword') });
      timing.resume();
      await run({ shown: true });
    } catch (error) {
      state.error = `没能保存：${causeText(asProblem(error).code)}`;
    }
    state.busy = false;
    draw();
  }

  // The key gone from this device, derived again from the kept manifest and the passphrase.
  async function rekey(form) {
    const passphrase = form.querySelector('#syncPassphrase')?.value ?? '';
    state.busy = true;
    state.error = '';
    draw();
    try {
      const manifest = parseManifest(settings.space.manifestText);
      if (manifest.spaceId !== settings.space.spaceId) throw new SyncProblem('other-space');
      const derived = await keys.derive(passphrase, manifest.kdf);
      const key = keys.keyOf(derived);
      await verifyKey(key, manifest.spaceId, manifest.check);
      await keys.store(manifest.spaceId, derived);
      state.status = null;
      begin(settings, key);
      await run({ shown: true });
    } catch (error) {
      state.error = `没能接着同步：${causeText(asProblem(error).code)}`;
    }
    state.busy = false;
    draw();
  }

  function saveWebEdition(form) {
    const input = form.querySelector('#syncWebEdition');
    try {
      settings.webEditionUrl = normaliseWebEditionAddress(input?.value);
      if (input) input.value = settings.webEditionUrl;
      keepChangedSyncSettings(settings);
      Object.assign(state, { error: '', message: '已保存网页版的地址，加入链接已随之更新。' });
    } catch (error) {
      state.error = causeText(asProblem(error).code);
    }
    draw();
  }

  async function copyLink() {
    const link = state.joinLink;
    try {
      await doc.defaultView.navigator.clipboard.writeText(link);
      state.message = '已复制加入链接。';
    } catch {
      const input = doc.getElementById('syncJoinLink');
      input?.focus();
      input?.select();
      state.message = doc.execCommand?.('copy') ? '已复制加入链接。' : '链接已选中，请按 Ctrl+C 复制。';
    }
    draw();
  }

  // A join link the page was opened with: the join form, filled in, on the settings page.
  function openJoin(join) {
    if (!join) return;
    if (state.joined) state.message = '这台设备已经在一个同步空间里；要加入链接里的空间，请先退出现在的。';
    else if (join.invalid) state.error = '这个加入链接不完整，请重新复制或扫描。';
    else {
      expectSpace = join.spaceId;
      Object.assign(state, { mode: 'join', where: 'server', server: join.server, error: '', message: '已从加入链接填好服务器地址，请填写服务器的用户名、密码、家庭口令和这台设备的名字。' });
    }
    draw();
    const show = () => {
      switchTab('settings');
      card.scrollIntoView?.({ block: 'start' });
      doc.getElementById(state.joined ? 'syncNow' : 'syncUser')?.focus({ preventScroll: true });
    };
    if (!afterPaint(doc, show)) show();
  }

  doc.addEventListener('click', (event) => {
    const target = event.target;
    if (target?.closest?.('#syncCard #syncNow')) void run({ shown: true });
    else if (target?.closest?.('#syncCard #syncLeave')) void leave();
    else if (target?.closest?.('#syncCard #syncAddDevice')) {
      state.addOpen = !state.addOpen;
      draw();
    } else if (target?.closest?.('#syncCard #syncCopyLink')) void copyLink();
    else if (target?.closest?.('#syncCard #syncChooseFolder')) {
      void transportOf('folder')?.chooseFolder().then(
        (path) => {
          const input = doc.getElementById('syncFolder');
          if (path && input) input.value = path;
        },
        (error) => ((state.error = causeText(asProblem(error).code)), draw()),
      );
    }
  });
  // The form's fields as typed, before it is drawn anew.
  const takeTyped = () => {
    for (const [id, key] of [['syncFolder', 'folder'], ['syncServer', 'server'], ['syncUser', 'user'], ['syncDeviceName', 'deviceName']]) {
      const input = doc.getElementById(id);
      if (input) state[key] = input.value;
    }
  };
  doc.addEventListener('change', (event) => {
    const mode = event.target?.closest?.('#syncCard [data-sync-mode]');
    const where = event.target?.closest?.('#syncCard [data-sync-where]');
    if (!mode && !where) return;
    takeTyped();
    if (mode) state.mode = mode.value === 'join' ? 'join' : 'create';
    if (where) state.where = where.value === 'server' ? 'server' : 'folder';
    state.error = '';
    draw();
  });
  // A join link pasted into the address field: its address, and the space it names.
  doc.addEventListener('input', (event) => {
    const input = event.target?.closest?.('#syncCard #syncServer');
    const link = input ? parseJoinLink(input.value) : null;
    if (!link) return;
    input.value = link.server;
    takeTyped();
    expectSpace = link.spaceId;
    Object.assign(state, { mode: 'join', error: '', message: '已从加入链接填好服务器地址。' });
    draw();
  });
  doc.addEventListener('submit', (event) => {
    const form = event.target?.closest?.('#syncCard form');
    if (!form) return;
    event.preventDefault();
    if (state.busy) return;
    if (form.id === 'syncForm') void setUp(form);
    else if (form.id === 'syncCredentialsForm') void changeCredentials(form);
    else if (form.id === 'syncRekeyForm') void rekey(form);
    else if (form.id === 'syncWebEditionForm') saveWebEdition(form);
  });
  onWritten((key) => {
    if (!applying && session && SYNCED_KEYS.has(key)) timing.changed();
  });

  const stored = places.length > 0 ? loadSyncSettings() : null;
  const storedTransport = stored ? transportOf(stored.where) : null;
  const join = places.includes('server') ? (services.takeJoinLink?.() ?? null) : null;
  draw();
  if (stored && storedTransport) {
    state.joined = true;
    state.where = stored.where;
    state.deviceId = stored.deviceId;
    settings = stored;
    showSyncedFooter(true);
    // Opening the kept state, loading the key and the first sync wait until the first view is on
    // screen and the frame after it has begun: a start with a space set up paints as soon as one
    // without, and its second frame (where the page marks the first view painted) is not held up
    // by that work either.
    const resume = async () => {
      if (stored.where === 'server') state.serverShown = await storedTransport.server().catch(() => null);
      else state.folderPath = await storedTransport.folder().catch(() => null);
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
  openJoin(join);
  if (places.includes('server') && services.takeJoinLink) doc.defaultView?.addEventListener('hashchange', () => openJoin(services.takeJoinLink()));
  return { run, stop };
}
