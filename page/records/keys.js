// Where each record member is stored. The key names are part of every user's stored data.
import { MEMBER_TABLE } from './members.js';

const members = Object.entries(MEMBER_TABLE);

export const STORAGE_KEYS = Object.freeze(Object.fromEntries(members.map(([member, { key }]) => [member, key])));

// The members in their fixed order.
export const MEMBERS = Object.freeze(Object.keys(MEMBER_TABLE));

// The members the settings page edits in its draft, in that same order.
export const DRAFT_MEMBERS = Object.freeze(members.filter(([, { draft }]) => draft).map(([member]) => member));

// The chosen theme lives apart from the records, under this very key.
export const THEME_KEY = 'undefined';
