// The desktop host's commands for its switches and for quitting, through the page's bridge.
const invoke = (command, args) => {
  const bridge = globalThis.qingribuBridge;
  if (!bridge) return Promise.reject(new Error('no desktop host'));
  return bridge.invoke(command, args);
};

/** {keepRunningAfterClose, startAtLogin} as the host keeps them. */
export const readSwitches = () => invoke('plugin:desktop|switches');

/** Stores one switch; resolves with both as they now are, rejects with the host's reason. */
export const setSwitch = (name, on) => invoke('plugin:desktop|set_switch', { name, on });

/** Ends the program for real, once the page's last change is stored. */
export const quitApp = () => invoke('plugin:desktop|quit');
