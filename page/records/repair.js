// Raw stored values → records. Pure: the same rules serve start-up and an imported file.
// `raw[member]` is the parsed stored value, or undefined when the key is absent or unreadable.
import { MEMBER_TABLE } from './members.js';

export function repairRecords(raw = {}) {
  const records = {};
  for (const [member, { repair }] of Object.entries(MEMBER_TABLE)) records[member] = repair(raw[member]);
  return records;
}
