// A change that comes from outside this page's own writers (another device, through sync): the
// members it touches are replaced as one all-or-nothing change, and an open settings draft keeps
// the user's unsaved edits. `rebase(member, before, draft, after)` gives the draft's member with
// its edits replayed on the new value; without it a member the user edited keeps the draft's.
import { AppState } from './app-state.js';
import { getDraft } from './draft.js';
import { replaceMembers } from './write.js';

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Throws, changing nothing, when storage refuses the change.
export function applyOutsideChange(values, members, { rebase = null } = {}) {
  const before = Object.fromEntries(members.map((member) => [member, AppState[member]]));
  replaceMembers(values, members);
  const draft = getDraft();
  if (!draft) return;
  for (const member of members) {
    if (!Object.hasOwn(draft, member)) continue;
    const edited = !same(draft[member], before[member]);
    if (!edited) draft[member] = structuredClone(AppState[member]);
    else if (rebase) draft[member] = rebase(member, before[member], draft[member], AppState[member]);
  }
  if (draft.profile === null || typeof draft.profile !== 'object') draft.profile = {};
}
