// Start-up: runs once, after the document has been parsed. The order matters: state before wiring,
// wiring before the first draw, the guide after the header, the texts last but the tour.
import { installErrorLogger } from './foundation/error-logger.js';
import { loadRecords } from './records/persist.js';
import { wireNavigation } from './shell/views.js';
import { wireModalFocus } from './shell/modal-focus.js';
import { toastUnsavedChanges } from './shell/unsaved-toast.js';
import { paceLargeWrites } from './shell/close-handshake.js';
import { followOtherTabs } from './shell/follow-other-tabs.js';
import { registerViews } from './register-views.js';
import { applyTextTable } from './shell/text-apply.js';
import { startHeaderClock } from './header/clock-pacing.js';
import { wireThemeButtons } from './header/theme-buttons.js';
import { drawFirstView } from './first-draw.js';
import { wireTodayView } from './daily/today-wiring.js';
import { wireCheckIn } from './daily/check-wiring.js';
import { printModules } from './printing/print-modules.js';
import { startAlarmTicker } from './reminders/alarm-ticker.js';
import { installNotifyPermissionRequest } from './reminders/notify-permission.js';
import { wireDataCard } from './data/data-card-wiring.js';
import { wireBackups } from './backups/backup-wiring.js';
import { startDailyBackups } from './backups/daily-backup.js';
import { wireUpdateCheck } from './updates/update-wiring.js';
import { wireDesktopCard } from './desktop/desktop-card-wiring.js';
import { wireSync } from './sync/sync-wiring.js';
import { openGuideWhenUnnamed, wireGuide } from './onboarding/guide-wiring.js';
import { wireTour } from './onboarding/tour-wiring.js';
import { initTimer, wireTimer } from './timer/timer-wiring.js';
import { wireReading } from './reading/reading-wiring.js';
import { wireSettingsPage } from './settings/wire-settings.js';
import { chooseEdition } from './editions/choose-edition.js';
import { useBackupStore } from './backups/backup-service.js';
import { useNotificationRaiser } from './reminders/fire-alarm.js';
import { useVersionSource } from './updates/version-source.js';

// Start-up timing, read back by the start-up benchmarks; "ready" stays after the last step and
// "painted" marks the first Today view on screen.
performance.mark('qingribu:start');

// 1. Uncaught errors go to the console; changes that storage refused, to a toast.
installErrorLogger();
toastUnsavedChanges();

// What differs between the editions, decided once: each subsystem gets its part of it.
const edition = chooseEdition();
useBackupStore(edition.backupStore);
useNotificationRaiser(edition.raiseNotification);
useVersionSource(edition.version);

// The views and the header's renderers, before anything draws or redraws.
registerViews();

// 2. AppState from storage, repaired; no settings draft yet. Large members are stored after the
//    frame that shows their change.
loadRecords();
paceLargeWrites();
// Writes of another tab of the page reach the records, and what is shown, at once.
followOtherTabs();

// 3. Focus timer state.
initTimer();

// 4. View handlers: Today view, check-in, timer buttons, reading form and log; then (once they
//    exist) settings editors with their pickers and row dragging, profile and settings save,
//    export, import and restore defaults.
wireTodayView();
wireCheckIn();
wireTimer();
wireReading();
// Data card (export, import, restore defaults, automatic backups) and the update check.
wireDataCard();
wireBackups();
wireUpdateCheck();
// The desktop host's own card (its switches live in the host, never in storage).
wireDesktopCard(document, edition.desktopCard);
wireSettingsPage();
// The "同步" card; with a space set up here, the first sync runs now.
wireSync(document, edition.sync);

// 5–7. Header and the first view, the stored theme, the timer display; then the clock's tick.
drawFirstView();
// Why it ticks as it does: header/clock-pacing.js.
startHeaderClock();

// 8. Theme buttons and navigation, each one listener on the whole document.
wireThemeButtons();
wireNavigation();
wireModalFocus();

// 9. Printing of the chosen modules.
document.getElementById('printModuleBtn')?.addEventListener('click', () => printModules());

// 10. Reminder scheduler, and the notification permission asked at the first click.
startAlarmTicker();
installNotifyPermissionRequest();

// 11. Welcome guide and its button; the guide opens while no profile name is stored.
wireGuide();
openGuideWhenUnnamed();

// 12. Texts of the text table, title and share tags.
applyTextTable();

// 13. Feature tour: its next and skip buttons and the profile card's button.
wireTour();

// 14. What only this edition does at start: in a plain browser, the offline worker and keeping the
//     records' storage.
edition.start();

// 15. The day's automatic backup, where backups are kept; it waits on the store's list.
startDailyBackups();

performance.mark('qingribu:ready');
// The second frame after the start begins once the first, holding the Today view, is drawn.
requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('qingribu:painted')));
