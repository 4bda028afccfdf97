// An open settings draft, rebased onto a change from another device: the user's unsaved edits of
// the member are replayed on top of the new value, so saving the draft keeps rows changed
// meanwhile elsewhere. The three-way merge is the CRDT library's: the records before, the draft
// and the new value become edits of one document; the draft's edit wins a field both changed.
import * as Y from 'yjs';
import { defineParts, readMember, writeMember } from './doc-parts.js';

export function rebaseDraft(member, before, draft, after) {
  const base = defineParts(new Y.Doc());
  base.transact(() => writeMember(base, member, before));
  const start = Y.encodeStateAsUpdate(base);
  const theirs = defineParts(new Y.Doc());
  const mine = defineParts(new Y.Doc());
  // Of two concurrent values of one field the library keeps the one of the higher client id.
  theirs.clientID = 1;
  mine.clientID = 2;
  Y.applyUpdate(theirs, start);
  Y.applyUpdate(mine, start);
  theirs.transact(() => writeMember(theirs, member, after));
  mine.transact(() => writeMember(mine, member, draft));
  Y.applyUpdate(mine, Y.encodeStateAsUpdate(theirs));
  return readMember(mine, member);
}
