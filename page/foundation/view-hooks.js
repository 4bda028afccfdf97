// Renderers of later subsystems that foundation code must call (tab switch, import, reset).
// Start-up installs them, so no import points from the foundation back to a subsystem.
const hooks = {
  renderToday() {},
  renderCheck() {},
  renderTodayAlarms() {},
  renderReadingTab() {},
  renderSettingsPage() {},
  categoryShares: () => [],
};

export function installViewHooks(renderers) {
  Object.assign(hooks, renderers);
}

export function viewHooks() {
  return hooks;
}
