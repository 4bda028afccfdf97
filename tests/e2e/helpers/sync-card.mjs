// Driving the "同步" card of a real window as a person does: opening a tab, filling the card's form
// with the real keyboard, pressing "立即同步" and waiting for the run to end.
import { evaluate } from './app.mjs';
import { waitFor } from './session.mjs';
import { centred, typeInto } from './typing.mjs';

export const PASSPHRASE = '晴天的暑假2026';

// The synced members compared between devices, by their storage keys.
export const RECORD_KEYS = {
  tasks: 'qingribu_tasks_v1',
  taskCheck: 'qingribu_taskcheck_v1',
  reading: 'qingribu_reading_v1',
  shortTermMilestones: 'qingribu_shortterm_v1',
  profile: 'qingribu_profile_v1',
  schedule: 'qingribu_schedule_v1',
  milestoneDone: 'qingribu_milestone_v1',
};

export const deviceCount = (driver) => evaluate(driver, () => document.querySelectorAll('#syncCard .sync-device').length);

export async function openTab(driver, tab) {
  await (await centred(driver, `.nav-btn[data-tab="${tab}"]`)).click();
  await waitFor(async () => evaluate(driver, (t) => document.getElementById(`tab-${t}`).classList.contains('active'), tab), { what: `the ${tab} tab` });
}

// mode: 'create' or 'join'; send: false leaves the filled form unsent.
export async function setUpSync(driver, { mode, folder, name, passphrase = PASSPHRASE, send = true }) {
  await openTab(driver, 'settings');
  if (mode === 'join') await (await centred(driver, '#syncCard [data-sync-mode][value="join"]')).click();
  await typeInto(driver, '#syncFolder', folder);
  await typeInto(driver, '#syncPassphrase', passphrase);
  if (mode === 'create') await typeInto(driver, '#syncPassphraseAgain', passphrase);
  await typeInto(driver, '#syncDeviceName', name);
  if (send) await (await centred(driver, '#syncStart')).click();
}

// Clicks what `selector` finds; an element drawn again between finding and clicking (a sync that
// ran meanwhile redraws the card) is found anew.
export async function clickFresh(driver, selector) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      await (await centred(driver, selector)).click();
      return;
    } catch (error) {
      if (error.name !== 'StaleElementReferenceError' || attempt > 3) throw error;
    }
  }
}

export async function syncNow(driver) {
  await openTab(driver, 'settings');
  const ready = () => evaluate(driver, () => document.getElementById('syncNow')?.disabled === false);
  await waitFor(ready, { timeoutMs: 20000, what: 'the sync button' });
  await clickFresh(driver, '#syncNow');
  await waitFor(ready, { timeoutMs: 20000, what: 'the sync to end' });
}

// A tick through the check-in tab.
export async function tick(driver, task) {
  await openTab(driver, 'check');
  const box = `#taskList input[data-task="${task}"]`;
  await waitFor(async () => evaluate(driver, (s) => document.querySelector(s) !== null, box), { what: `the box of ${task}` });
  await clickFresh(driver, box);
}

// The window afresh and in no space: its storage holding only a named profile, its folder let go,
// the page loaded again. Windows of one session share a profile from test file to test file.
export async function forgetSync(driver) {
  await evaluate(driver, async () => {
    localStorage.clear();
    localStorage.setItem('qingribu_profile_v1', JSON.stringify({ name: '小明' }));
    await window.qingribuBridge.invoke('plugin:sync|set_folder', { path: null });
  });
  await driver.navigate().refresh();
  await waitFor(async () => evaluate(driver, () => document.getElementById('syncForm') !== null), { what: 'the card in no space' });
}
