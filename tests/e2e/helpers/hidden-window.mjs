// Keeps the running app's window minimized for a while with a focus period running and a reminder
// due in the middle, then measures what the user finds on return. Used by the end-to-end test
// (30 s) and by bench/hidden-window.bench.mjs (longer, with and without the host's timer switch).
import { readFile } from 'node:fs/promises';
import { By } from 'selenium-webdriver';
import { evaluate } from './app.mjs';
import { sessionPaths, waitFor } from './session.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const STUDY_SECONDS = 1500;
// The reminder's minute starts this long after the window is minimized.
const REMINDER_AFTER_HIDING_MS = 10000;
// Time to store the reminder, reload and start the timer before the window goes.
const SET_UP_MS = 8000;

// Seconds of an "MM:SS" display.
function displaySeconds(text) {
  const match = /^(\d{2}):(\d{2})$/.exec(text);
  if (!match) throw new Error(`the timer shows "${text}"`);
  return Number(match[1]) * 60 + Number(match[2]);
}

// The first line of the notification server's log that names `marker`, as its time in ms.
async function notifiedAt(marker) {
  const log = await readFile(sessionPaths().notifyLog, 'utf8');
  const line = log.split('\n').find((l) => l.includes(' Notify ') && l.includes(marker));
  return line ? Math.round(Number(line.split(' ')[0]) * 1000) : null;
}

/**
 * Minimizes the window of `app` for `hiddenMs` while a focus period runs and a reminder comes
 * due, restores it and reports: the visibility the page saw while minimized, the timer's error
 * on return (shown seconds minus the true seconds left), the display updates while hidden, and
 * how late the reminder reached the notification server after its minute began.
 */
export async function measureHiddenWindow(app, { hiddenMs }) {
  const { driver } = app;
  const marker = `hidden-window-${Math.random().toString(36).slice(2, 8)}`;
  // The first minute that starts late enough to set up first, as epoch ms and as a minute key.
  const reminder = await evaluate(
    driver,
    (text, leadMs) => {
      const minuteStart = Math.ceil((Date.now() + leadMs) / 60000) * 60000;
      const at = new Date(minuteStart);
      const time = `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`;
      localStorage.setItem('qingribu_alarms_v1', JSON.stringify([{ time, content: text, enabled: true, repeat: 'daily' }]));
      return { minuteStart, time };
    },
    marker,
    SET_UP_MS + REMINDER_AFTER_HIDING_MS,
  );
  await driver.navigate().refresh();
  await waitFor(async () => (await evaluate(driver, () => document.readyState)) === 'complete', { what: 'the reload' });
  await evaluate(driver, () => {
    window.e2eTimer = { startedAt: null, updates: [] };
    document.addEventListener('click', (event) => {
      if (event.target.closest('#timerStart')) window.e2eTimer.startedAt = Date.now();
    }, true);
    new MutationObserver(() => {
      window.e2eTimer.updates.push({ at: Date.now(), hidden: document.hidden });
    }).observe(document.getElementById('timerDisplay'), { childList: true, characterData: true, subtree: true });
  });
  await driver.findElement(By.css('.nav-btn[data-tab="timer"]')).click();
  await driver.findElement(By.id('timerStart')).click();

  const hideAt = reminder.minuteStart - REMINDER_AFTER_HIDING_MS;
  await sleep(Math.max(0, hideAt - Date.now()));
  await driver.manage().window().minimize();
  const hidden = await evaluate(driver, () => document.visibilityState);
  const hiddenFrom = Date.now();
  await sleep(hiddenMs);
  await driver.manage().window().setRect({ width: 1024, height: 720 });
  await waitFor(async () => (await evaluate(driver, () => document.visibilityState)) === 'visible', {
    what: 'the page to be visible again',
  });
  const back = await evaluate(driver, () => ({
    at: Date.now(),
    display: document.getElementById('timerDisplay').textContent,
    timer: window.e2eTimer,
  }));
  const trueLeft = STUDY_SECONDS - (back.at - back.timer.startedAt) / 1000;
  const whileHidden = back.timer.updates.filter((u) => u.at >= hiddenFrom && u.hidden).map((u) => u.at);
  const gaps = whileHidden.slice(1).map((at, i) => at - whileHidden[i]);
  const sent = await waitFor(() => notifiedAt(marker), { timeoutMs: 5000, what: `the ${reminder.time} reminder at the server` })
    .catch(() => null);
  return {
    visibilityWhileMinimized: hidden,
    hiddenForMs: back.at - hiddenFrom,
    shown: back.display,
    timerErrorSeconds: displaySeconds(back.display) - trueLeft,
    displayUpdatesWhileHidden: whileHidden.length,
    longestGapWhileHiddenMs: gaps.length ? Math.max(...gaps) : null,
    reminderTime: reminder.time,
    reminderLateMs: sent === null ? null : sent - reminder.minuteStart,
  };
}
