// Where each record member is stored, and the groups of members the table's columns name. The key
// names are part of every user's stored data.
import { MEMBER_TABLE } from './members.js';

const members = Object.entries(MEMBER_TABLE);
const having = (column) => Object.freeze(members.filter(([, row]) => row[column]).map(([member]) => member));

export const STORAGE_KEYS = Object.freeze(Object.fromEntries(members.map(([member, { key }]) => [member, key])));

// The members in their fixed order; every group below keeps it.
export const MEMBERS = Object.freeze(Object.keys(MEMBER_TABLE));

// The members the settings page edits in its draft, in the order Save settings stores them.
export const DRAFT_MEMBERS = Object.freeze(
  members
    .filter(([, row]) => row.draft)
    .sort(([, a], [, b]) => a.saveOrder - b.saveOrder)
    .map(([member]) => member),
);

// The members of the export file, in the order it lists them and an import writes them.
export const FILE_MEMBERS = having('inFile');

// The members restore defaults puts back.
export const RESTORED_MEMBERS = having('restored');

// The planning lists the guide's starting-plan choice fills.
export const PRESET_MEMBERS = having('preset');

// The chosen theme lives apart from the records, under this very key.
export const THEME_KEY = 'undefined';

// In a plain browser: whether the note that the browser did not promise to keep this page's
// storage has been seen. Told once per browser, so kept apart from the records and their export.
export const STORAGE_HINT_KEY = 'qingribu_storage_hint_v1';

// This device's sync space settings (space, device id and name, the merged state): per device,
// never in the records or their export.
export const SYNC_KEY = 'qingribu_sync_v1';
// The changes of that state since it was last kept whole, kept apart so a tick writes only them.
export const SYNC_LOG_KEY = 'qingribu_sync_log_v1';
