// Storing profile fields, from the settings page's "保存档案" and from the guide alike.
import { isRecord } from '../foundation/record-values.js';
import { update } from './write.js';

// Sets `fields` on the profile and stores it; fields not given keep what the profile had (in the
// records and, likewise, in an open draft). Returns false when storage refused the write.
export function storeProfileFields(fields) {
  return update('profile', (profile) => ({ ...(isRecord(profile) ? profile : {}), ...fields }));
}
