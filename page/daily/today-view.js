// The Today view: today's schedule rows with their reminder buttons, the task overview, this week's
// milestones and (drawn by the reminders module) today's reminders. Rebuilt whole on every drawing.
import { now } from '../foundation/clock.js';
import { formatDate } from '../foundation/dates.js';
import { escapeHtml } from '../foundation/escape.js';
import { renderTodayAlarms } from '../reminders/alarms-card.js';
import { milestoneButton, milestoneRow } from './milestone-row.js';
import { taskCard } from './task-card.js';
import { asText, recordsOf } from '../foundation/record-values.js';
import { dayFilterMatches } from '../foundation/day-rules.js';
import { bellTime, categoryColor, reminderMatcher } from '../foundation/schedule-math.js';
import { milestoneMark, sortMilestones, weekMilestones } from './week-milestones.js';
import { AppState } from '../records/app-state.js';
import { drawInTwo } from '../frames/draw-in-two.js';

function scheduleRow(entry, index, added) {
  const color = categoryColor(entry.type);
  const content = asText(entry.content);
  const title = added ? '已加入今日提醒' : '加入今日提醒';
  return (
    `<div class="slot" style="border-left:4px solid ${color}">` +
    `<span class="time">${escapeHtml(asText(entry.time))}</span>` +
    `<span class="txt">${escapeHtml(asText(entry.emoji) || '📌')} ${escapeHtml(content)}</span>` +
    `<span class="type" style="background:${color}22;color:${color}">${escapeHtml(asText(entry.type))}</span>` +
    `<button type="button" class="add-alarm-btn${added ? ' added' : ''}" data-idx="${index}" title="${title}"` +
    ` aria-label="${title}：${escapeHtml(bellTime(entry.time) ?? '')} ${escapeHtml(content)}">` +
    `${added ? '✓' : '🔔'}</button></div>`
  );
}

function drawSchedule(today) {
  const box = document.getElementById('todaySchedule');
  const rows = [];
  const hasReminder = reminderMatcher(AppState.alarms);
  for (const { record, index } of recordsOf(AppState.schedule)) {
    if (!dayFilterMatches(record.day, today)) continue;
    const added = hasReminder(bellTime(record.time), asText(record.content));
    rows.push(scheduleRow(record, index, added));
  }
  if (box) drawInTwo(box, rows);
  const tag = document.getElementById('todayProgressTag');
  if (tag) tag.textContent = `${rows.length} 项`;
}

function drawTasks() {
  const tasks = recordsOf(AppState.tasks);
  const box = document.getElementById('todayTasks');
  if (box) box.innerHTML = tasks.map(({ record }) => `<div class="task">${taskCard(record)}</div>`).join('');
  const tag = document.getElementById('todayTaskTag');
  if (tag) tag.textContent = `${tasks.length} 项`;
}

function weekMilestoneRow({ milestone, done }, todayText) {
  const due = asText(milestone.date) <= todayText;
  const action = due
    ? milestoneButton(milestone, done, '已达成')
    : '<span style="font-size:11px;color:#c4b391">未到期</span>';
  return milestoneRow(milestone, action, milestoneMark(done, due));
}

function drawMilestones(today) {
  const box = document.getElementById('milestoneList');
  if (!box) return;
  const listed = sortMilestones(weekMilestones(AppState.shortTermMilestones, today), AppState.milestoneDone);
  if (listed.length === 0) {
    box.innerHTML = '<div style="font-size:13px;color:#c4b391;padding:6px 0">本周暂无里程碑</div>';
    return;
  }
  const todayText = formatDate(today);
  box.innerHTML = listed.map((item) => weekMilestoneRow(item, todayText)).join('');
}

export function renderToday() {
  const today = now();
  drawSchedule(today);
  drawTasks();
  drawMilestones(today);
  renderTodayAlarms();
}
