// AppState is the only holder of records; views keep nothing of their own and redraw from it.
// Until loadRecords fills it at start-up it holds what empty storage gives, so every member is
// always of the kind the views and writers expect.
import { repairRecords } from './repair.js';

export const AppState = repairRecords({});
