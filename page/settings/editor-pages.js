// Long editors show their first rows and "显示更多" for the next page, so the settings tab of years
// of reminders costs what it shows. How many rows an editor shows stays while the page is open,
// so a redraw after an edit keeps the rows the user opened. Every row stays reachable, and the
// draft always holds all of them: only the drawing is paged.
import { moreButtonHtml } from '../shell/more-button.js';

export const EDITOR_PAGE = 12;

// The editor's list element → the draft member its rows are bound to.
export const EDITOR_MEMBERS = {
  setSchedule: 'schedule',
  setTasks: 'tasks',
  setAlarms: 'alarms',
  setMilestones: 'shortTermMilestones',
  setReadingPlans: 'readingPlans',
};

const shown = new Map();

const countOf = (member) => shown.get(member) ?? EDITOR_PAGE;

// How many of `total` rows the editor of `member` shows.
export function shownRowCount(member, total) {
  return Math.min(countOf(member), total);
}

// One page more; returns the new count.
export function showMoreRows(member) {
  shown.set(member, countOf(member) + EDITOR_PAGE);
  return countOf(member);
}

// Makes the row at display position `position` shown (a row just added, or moved past the end).
export function revealRow(member, position) {
  if (position >= countOf(member)) shown.set(member, position + 1);
}

export function moreRowsHtml(member, count, total) {
  if (count >= total) return '';
  return moreButtonHtml(`data-editor-more="${member}"`, count, total);
}

// Tests and a fresh page: every editor back to its first page.
export function resetEditorPages() {
  shown.clear();
}
