// What the page does only in a plain browser (host kind "web"): the offline worker, reminders raised
// through it, and asking the browser to keep the records' storage.
import { useNotificationRaiser } from '../reminders/fire-alarm.js';
import { keepStorageOnFirstWrite } from '../web/storage-persistence.js';
import { raiseThroughWorker } from '../web/worker-notifications.js';
import { registerOfflineWorkerAfterLoad } from '../web/worker-registration.js';

export function startWebEdition() {
  useNotificationRaiser(raiseThroughWorker);
  keepStorageOnFirstWrite();
  registerOfflineWorkerAfterLoad();
}
