// The Today view's reminders card: today's active reminders with passed/current marks and the
// time left until the next one. Drawn with the Today view only; the ticker does not redraw it.
import { AppState } from '../records/app-state.js';
import { now } from '../foundation/clock.js';
import { minuteKey } from '../foundation/dates.js';
import { escapeHtml } from '../foundation/escape.js';
import { asText } from '../foundation/record-values.js';
import { clockMinutes } from '../foundation/dates.js';
import { alarmActiveToday, minutesOfDay } from './alarm-rules.js';
import { drawInTwo } from '../frames/draw-in-two.js';

const TICK_ICON =
  '<svg class="a-done-ic" width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor"' +
  ' stroke-width="3" stroke-linecap="round" stroke-linejoin="round" role="img" aria-label="已过">' +
  '<path d="M5 13l4 4L19 7"/></svg>';

// Sorted by time as text; Array.prototype.sort is stable, so ties keep list order.
function todaysAlarms(alarms, date) {
  if (!Array.isArray(alarms)) return [];
  return alarms
    .filter((alarm) => alarmActiveToday(alarm, date))
    .sort((a, b) => {
      const ta = asText(a.time);
      const tb = asText(b.time);
      return ta < tb ? -1 : ta > tb ? 1 : 0;
    });
}

// The reminder that fires next and the whole minutes until then. Counted on the same clock
// minutes as the scheduler, so a time it cannot fire at ("abc", "25:00") or one already past
// ("7:30" at 09:58, which sorts after "09:58" as text) is never announced as next.
function nextAlarm(list, date) {
  const current = minutesOfDay(date);
  let best = null;
  for (const alarm of list) {
    const minutes = clockMinutes(alarm.time);
    if (minutes === null || minutes <= current) continue;
    if (!best || minutes - current < best.minutesLeft) best = { alarm, minutesLeft: minutes - current };
  }
  return best;
}

function itemMarkup(alarm, key) {
  const time = asText(alarm.time);
  const passed = time < key;
  const current = time === key;
  const classes = 'alarm-item' + (passed ? ' passed' : '') + (current ? ' now' : '');
  const state = passed ? TICK_ICON : current ? '现在' : '';
  return (
    `<div class="${classes}"><span class="a-time">${escapeHtml(time)}</span>` +
    `<span class="a-content">${escapeHtml(alarm.content)}</span>` +
    `<span class="a-state">${state}</span></div>`
  );
}

export function renderTodayAlarms() {
  const box = document.getElementById('todayAlarms');
  if (!box) return;
  const tag = document.getElementById('todayAlarmTag');
  const at = now();
  const key = minuteKey(at);
  const list = todaysAlarms(AppState.alarms, at);
  if (tag) tag.textContent = list.length + ' 项';
  if (list.length === 0) {
    drawInTwo(box, ['<div class="alarm-empty">今天没有启用的提醒</div>']);
    return;
  }
  const next = nextAlarm(list, at);
  const nextLine = next
    ? '<div class="alarm-next">🔔 距离下一次提醒：' +
      `<span class="next-hl">${escapeHtml(next.alarm.content)}</span> 还有 ${next.minutesLeft} 分钟</div>`
    : '';
  drawInTwo(
    box,
    list.map((alarm) => itemMarkup(alarm, key)),
    nextLine,
  );
}
