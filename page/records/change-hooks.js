// Who shows records hears here of changes that reached them from elsewhere (another tab of the
// page, another device): records know no view. `before(members)` runs just before such a change
// is made, so the settings page can put what was typed into its draft first; `after(members)` once
// the change is made, after the script then running has returned, with every member changed
// meanwhile — so a redraw never runs in the middle of a handler, and runs once for a burst.
const hooks = new Set();
let announced = null;

// Returns a function that unregisters.
export function onExternalChange({ before, after } = {}) {
  const hook = { before, after };
  hooks.add(hook);
  return () => hooks.delete(hook);
}

function each(call) {
  for (const hook of [...hooks]) {
    try {
      call(hook);
    } catch (error) {
      console.error(error);
    }
  }
}

// While a change is still to be announced, nothing was drawn since it: what the page shows then
// is older than the records, and was put into them before that change already.
export function beforeExternalChange(members) {
  if (announced) return;
  each((hook) => hook.before?.(members));
}

export function announceExternalChange(members) {
  if (announced) {
    for (const member of members) announced.add(member);
    return;
  }
  announced = new Set(members);
  queueMicrotask(() => {
    const changed = [...announced];
    announced = null;
    each((hook) => hook.after?.(changed));
  });
}
