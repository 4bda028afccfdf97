// The first drawing from the loaded records: the header, the Today view, the stored theme and the
// timer display. Start-up runs it once; the scale benchmark runs it on records of every size.
import { todayString } from './foundation/dates.js';
import { renderDateBadge } from './header/date-badge.js';
import { renderSubtitle } from './header/subtitle.js';
import { renderCategoryBadges } from './header/category-badges.js';
import { applyTheme, renderThemeButtons } from './header/theme-buttons.js';
import { storedThemeId } from './records/persist.js';
import { renderToday } from './daily/today-view.js';
import { renderTimer } from './timer/timer-view.js';
import { timerState } from './timer/timer-wiring.js';

export function drawFirstView() {
  renderDateBadge();
  const readDate = document.getElementById('readDate');
  if (readDate) readDate.value = todayString();
  renderToday();
  renderSubtitle();
  renderCategoryBadges();
  renderThemeButtons();
  // The stored theme, when there is one.
  const themeId = storedThemeId();
  if (themeId !== null) applyTheme(themeId);
  renderTimer(timerState());
}
