// A list drawn as rows of flex or grid boxes is a list to a screen reader while it holds rows: the
// desktop engine's accessibility tree drops the text of a span laid out as a flex item unless its
// row has a role of its own, and a list item is also named by its text. Without rows (an empty
// list's note alone) the box is no list.
export const LIST_ITEM = 'role="listitem"';
// A row of a box that also holds other controls (the reading log's "more" button, which no list
// may hold) is a group of its own instead.
export const ROW_GROUP = 'role="group"';

export function markList(box, hasRows) {
  if (hasRows) box.setAttribute('role', 'list');
  else box.removeAttribute('role');
}
