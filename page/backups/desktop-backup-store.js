// The desktop host keeps the backups in a folder of its own and names them; the page reaches them
// through the host's commands.
export function desktopBackupStore(bridge) {
  const invoke = (command, args) => bridge.invoke(`plugin:backups|${command}`, args);
  return {
    write: (reason, content) => invoke('write', { reason, content }),
    list: () => invoke('list', {}),
    read: (id) => invoke('read', { id }),
    openFolder: () => invoke('open_folder', {}),
  };
}
