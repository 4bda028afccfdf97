// Start-up: runs once, after the document has been parsed. The order matters: state before wiring,
// wiring before the first draw, the guide after the header, the texts last but the tour.
import { installErrorLogger } from './foundation/error-logger.js';
import { loadAppState } from './foundation/records-load.js';
import { installViewHooks } from './foundation/view-hooks.js';
import { todayString } from './foundation/dates.js';
import { renderDateBadge, tickClock } from './foundation/date-badge.js';
import { renderSubtitle } from './foundation/subtitle.js';
import { renderCategoryBadges } from './foundation/category-badges.js';
import { applyTheme, renderThemeButtons, storedThemeId, wireThemeButtons } from './foundation/themes-apply.js';
import { wireNavigation } from './foundation/tabs.js';
import { applyTextTable } from './foundation/text-apply.js';
import { renderToday } from './daily/today-view.js';
import { wireTodayView } from './daily/today-wiring.js';
import { renderCheck } from './daily/check-view.js';
import { wireCheckIn } from './daily/check-wiring.js';
import { printModules } from './daily/print-modules.js';
import { categoryShares } from './daily/schedule-math.js';
import { renderTodayAlarms } from './reminders/alarms-card.js';
import { startAlarmTicker } from './reminders/alarm-ticker.js';
import { installNotifyPermissionRequest } from './reminders/notify-permission.js';

// Start-up timing, read back by the start-up benchmarks; "ready" stays after the last step and
// "painted" marks the first Today view on screen.
performance.mark('qingribu:start');

const CLOCK_TICK_MS = 1000;

// 1. Uncaught errors go to the console.
installErrorLogger();

// The foundation redraws later views (tab switch, header badges) through these hooks; they are in
// place before anything draws.
installViewHooks({ renderToday, renderCheck, renderTodayAlarms, categoryShares });

// 2. AppState from storage, repaired; no settings draft yet.
loadAppState();

// 3. Focus timer state: set up here once the timer exists.

// 4. View handlers: Today view and check-in; then (once they exist) timer buttons, reading form
//    and log, settings editors with their pickers and row dragging, profile and settings save,
//    export, import and restore defaults.
wireTodayView();
wireCheckIn();

// 5. Header and the first view.
renderDateBadge();
setInterval(tickClock, CLOCK_TICK_MS);
const readDate = document.getElementById('readDate');
if (readDate) readDate.value = todayString();
renderToday();
renderSubtitle();
renderCategoryBadges();
renderThemeButtons();

// 6. The stored theme, when there is one.
const themeId = storedThemeId();
if (themeId !== null) applyTheme(themeId);

// 7. Timer display: drawn here once the timer exists.

// 8. Theme buttons and navigation, each one listener on the whole document.
wireThemeButtons();
wireNavigation();

// 9. Printing of the chosen modules.
document.getElementById('printModuleBtn')?.addEventListener('click', () => printModules());

// 10. Reminder scheduler, and the notification permission asked at the first click.
startAlarmTicker();
installNotifyPermissionRequest();

// 11. Welcome guide and its button, opened when there is no profile name: wired here once it exists.

// 12. Texts of the text table, title and share tags.
applyTextTable();

// 13. Feature tour buttons: wired here once the tour exists.

performance.mark('qingribu:ready');
// The second frame after the start begins once the first, holding the Today view, is drawn.
requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('qingribu:painted')));
