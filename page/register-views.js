// The views, one per tab, and the header's renderers: the only list of them. Start-up registers
// them once; opening a tab and redrawing after a change go through this list.
import { redrawAll, registerHeader, registerView } from './shell/views.js';
import { keptWhileCurrent } from './frames/kept-drawing.js';
import { onNewDay, renderDateBadge } from './header/date-badge.js';
import { renderSubtitle } from './header/subtitle.js';
import { renderCategoryBadges } from './header/category-badges.js';
import { renderThemeButtons } from './header/theme-buttons.js';
import { renderToday } from './daily/today-view.js';
import { renderCheck } from './daily/check-view.js';
import { renderTimer } from './timer/timer-view.js';
import { timerState } from './timer/timer-wiring.js';
import { renderReadingTab } from './reading/reading-view.js';
import { openSettingsPage, renderSettingsPage } from './settings/settings-view.js';

let registered = false;

export function registerViews() {
  if (registered) return;
  registered = true;
  // Today, check-in and reading are drawn from the records and the clock only: opened again
  // unchanged, they keep their drawing.
  const kept = (tab, render) => {
    const { draw, open } = keptWhileCurrent(render);
    registerView(tab, draw, open);
  };
  kept('today', renderToday);
  kept('check', renderCheck);
  registerView('timer', () => renderTimer(timerState()));
  kept('read', renderReadingTab);
  registerView('settings', renderSettingsPage, openSettingsPage);
  registerHeader(renderSubtitle);
  registerHeader(renderCategoryBadges);
  registerHeader(renderThemeButtons);
  registerHeader(renderDateBadge);
  // At local midnight the check-in, its week record, the Today view's rows and the reminders' card
  // move to the new day, not only the header's date.
  onNewDay(redrawAll);
}
