// The desktop host's sync folder as a transport: the host lists, reads and atomically writes the
// space's own names in the folder the user chose, and tells the page when the folder changed.
// Every transport has these calls: list, read, writeOwn, watch; the folder one also chooses and
// keeps the folder.
import { fromBase64, toBase64 } from './bytes.js';
import { asProblem } from './sync-problems.js';

const FOLDER_CHANGED_EVENT = 'qingribu:sync-folder-changed';

export function folderTransport(invoke, doc = globalThis.document) {
  const call = async (command, args = {}) => {
    try {
      return await invoke(`plugin:sync|${command}`, args);
    } catch (error) {
      throw asProblem(error, args.name ?? null);
    }
  };
  return {
    kind: 'folder',
    list: async () => (await call('list')).entries ?? [],
    read: async (name) => fromBase64((await call('read', { name })).content),
    writeOwn: (name, bytes) => call('write', { name, content: toBase64(bytes) }),
    watch: (onChange) => {
      doc?.addEventListener(FOLDER_CHANGED_EVENT, onChange);
      return () => doc?.removeEventListener(FOLDER_CHANGED_EVENT, onChange);
    },
    folder: async () => (await call('folder')).path ?? null,
    setFolder: async (path) => (await call('set_folder', { path })).path ?? null,
    chooseFolder: async () => (await call('choose_folder')).path ?? null,
  };
}
