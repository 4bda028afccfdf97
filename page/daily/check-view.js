// The check tab: today's task boxes and count, the week record with its streak and day cells, and
// the list of all milestones with their toggle buttons.
import { AppState } from '../records/app-state.js';
import { now } from '../foundation/clock.js';
import { todayString, weekdayName } from '../foundation/dates.js';
import { escapeHtml } from '../foundation/escape.js';
import { milestoneButton, milestoneRow } from './milestone-row.js';
import { asText, readEntry, recordsOf } from '../foundation/record-values.js';
import { taskCard } from './task-card.js';
import { rateColor, taskIds, doneCount, weekRecord } from './week-record.js';
import { sortMilestones } from './week-milestones.js';
import { runBeforeToday } from './streak-memo.js';
import { drawInTwo } from '../frames/draw-in-two.js';

function byId(id) {
  return document.getElementById(id);
}

function taskListRow(task, day) {
  const id = asText(task.id);
  const done = readEntry(day, id) === true;
  const box = `<input type="checkbox" data-task="${escapeHtml(id)}" aria-label="${escapeHtml(asText(task.name))}"${done ? ' checked' : ''}>`;
  return `<div class="task${done ? ' done' : ''}">${taskCard(task, box)}</div>`;
}

function dayCell(day) {
  const classes = ['wd-cell', day.checkedIn && 'done-day', day.isToday && 'today', day.future && 'future'];
  let label = '未打卡';
  if (day.future) label = '—';
  else if (day.checkedIn) label = `${day.percent}%`;
  return (
    `<div class="${classes.filter(Boolean).join(' ')}">` +
    `<div class="wd-d">${day.weekdayLabel}</div>` +
    `<div class="wd-date">${day.dayLabel}</div>` +
    `<div class="wd-bar"><div class="wd-fill" style="width:${day.future ? 0 : day.percent}%;` +
    `background:${rateColor(day.percent)}"></div></div>` +
    `<div class="wd-pct">${label}</div></div>`
  );
}

function milestoneCheckRow({ milestone, done }) {
  return milestoneRow(milestone, milestoneButton(milestone, done, '✅ 已达成'));
}

export function renderWeekRecord() {
  const week = weekRecord(AppState.tasks, AppState.taskCheck, now(), (today) => runBeforeToday(AppState.taskCheck, today));
  const bar = byId('weekBar');
  if (bar) {
    bar.style.width = `${week.rate}%`;
    bar.style.background = rateColor(week.rate);
  }
  const stat = byId('weekStat');
  if (stat) stat.textContent = `本周完成 ${week.done}/${week.total} 项 · ${week.checkInDays} 天有打卡`;
  const rate = byId('weekRate');
  if (rate) rate.textContent = `${week.rate}%`;
  const streak = byId('streakBox');
  if (streak) {
    streak.innerHTML = `🔥 连续打卡 <b>${week.streak}</b> 天${week.streak === 0 ? '（今天还没打卡哦）' : ''}`;
  }
  const cells = byId('weekDays');
  if (cells) cells.innerHTML = week.days.map(dayCell).join('');
}

// The milestones do not follow the ticks: drawn with the tab, not with the week record.
function renderMilestoneList() {
  const milestones = byId('milestoneCheckList');
  if (!milestones) return;
  const listed = sortMilestones(
    recordsOf(AppState.shortTermMilestones).map(({ record }) => record),
    AppState.milestoneDone,
  );
  drawInTwo(milestones, listed.map(milestoneCheckRow));
}

export function renderTodayCount() {
  const count = byId('todayCount');
  if (!count) return;
  const ids = taskIds(AppState.tasks);
  count.textContent = String(doneCount(ids, AppState.taskCheck, todayString()));
  const total = byId('todayTotal');
  if (total) total.textContent = String(ids.length);
}

export function renderCheck() {
  const dateTag = byId('checkDateTag');
  if (dateTag) dateTag.textContent = `${todayString()} ${weekdayName()}`;
  const list = byId('taskList');
  if (list) {
    // A tick acts on the day the list shows, even when clicked just after midnight.
    list.dataset.day = todayString();
    const day = readEntry(AppState.taskCheck, list.dataset.day);
    list.innerHTML = recordsOf(AppState.tasks)
      .map(({ record }) => taskListRow(record, day))
      .join('');
  }
  renderWeekRecord();
  renderMilestoneList();
  renderTodayCount();
}
