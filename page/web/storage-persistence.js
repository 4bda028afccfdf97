// Asks the browser to keep this page's storage, so that under storage pressure it does not evict
// years of records: once per page life, at the first write of records, unless the storage is kept
// already. Anything but a promise to keep it (a refusal, or a browser that cannot be asked, as
// those of the engine family on iPads, which do evict site data) puts the backup hint into the
// data card.
import { onWritten } from '../records/write-outcome.js';
import { showStorageHint } from './storage-hint.js';

// Resolves to "kept", "refused" or "unsupported".
export async function requestPersistentStorage(storage = globalThis.navigator?.storage) {
  if (typeof storage?.persist !== 'function') return 'unsupported';
  try {
    if (typeof storage.persisted === 'function' && (await storage.persisted())) return 'kept';
    return (await storage.persist()) ? 'kept' : 'refused';
  } catch {
    return 'refused';
  }
}

export function keepStorageOnFirstWrite({ storage = globalThis.navigator?.storage, onRefused = () => showStorageHint() } = {}) {
  const stop = onWritten(() => {
    stop();
    requestPersistentStorage(storage).then((outcome) => {
      if (outcome !== 'kept') onRefused();
    });
  });
  return stop;
}
