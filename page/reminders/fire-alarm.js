// Announces reminders: a desktop notification each (through the web notification interface, which
// the host serves), one short tone and one vibration. Every platform failure is swallowed.
import { asText } from '../foundation/record-values.js';

function pageWindow() {
  return globalThis.window ?? globalThis;
}

// How a notification is raised: the edition's way, handed in at start-up (the web edition's goes
// through its service worker); until then the window's own constructor.
export function raiseInWindow(Notice, title, options) {
  new Notice(title, options);
}

let raiseNotification = raiseInWindow;

export function useNotificationRaiser(raise) {
  raiseNotification = raise;
}

function showAlarmNotification(alarm) {
  try {
    const Notice = pageWindow().Notification;
    if (typeof Notice !== 'function' || Notice.permission !== 'granted') return;
    raiseNotification(Notice, '⏰ ' + asText(alarm?.content), { body: '提醒时间 ' + asText(alarm?.time) });
  } catch {
    // No notification then; the tone still sounds.
  }
}

// One context for the page's life, kept on the window so that it is created at most once and
// its state can be read from outside.
function sharedAudioContext() {
  const win = pageWindow();
  if (!win.__alarmCtx) {
    const Context = win.AudioContext || win.webkitAudioContext;
    if (typeof Context !== 'function') return null;
    win.__alarmCtx = new Context();
  }
  return win.__alarmCtx;
}

function playAlarmTone() {
  try {
    const ctx = sharedAudioContext();
    if (!ctx) return;
    if (ctx.state === 'suspended') {
      const resumed = ctx.resume();
      if (resumed && typeof resumed.catch === 'function') resumed.catch(() => {});
    }
    const osc = ctx.createOscillator();
    osc.type = 'sine';
    osc.frequency.value = 880;
    osc.connect(ctx.destination);
    osc.start(ctx.currentTime);
    osc.stop(ctx.currentTime + 0.6);
  } catch {
    // Audio unavailable: silently no tone.
  }
}

function vibrateForAlarm() {
  try {
    const nav = pageWindow().navigator;
    if (nav && typeof nav.vibrate === 'function') nav.vibrate([400, 200, 400]);
  } catch {
    // Nothing to vibrate.
  }
}

// Reminders due in the same minute: one notification each, but one tone and one vibration.
export function fireAlarms(alarms) {
  const list = Array.isArray(alarms) ? alarms : [];
  if (list.length === 0) return;
  for (const alarm of list) showAlarmNotification(alarm);
  playAlarmTone();
  vibrateForAlarm();
}

export function fireAlarm(alarm) {
  fireAlarms([alarm]);
}
