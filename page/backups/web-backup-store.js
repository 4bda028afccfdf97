// The web edition's automatic backups, in the origin's private storage: one IndexedDB database
// with one object store, a backup's id as its key. The same calls as the desktop host's store
// (write, list, read) and no folder to open. A write is one transaction that adds the new backup
// and removes the ones it rotates out, so it happens whole or not at all; the store names every
// backup itself and reads only ids it holds. Every failure rejects with a message for the user.
import { nowMs } from '../foundation/clock.js';
import { freeBackupId, isValidBackupId, isValidReason } from './backup-ids.js';
import { backupContent, backupEntry, backupRecord, isSettingsExport, sortBackupEntries } from './backup-records.js';
import { rotatedOut } from './backup-rotation.js';

const DATABASE_NAME = 'qingribu-backups';
const DATABASE_VERSION = 1;
const STORE = 'backups';
// As on the desktop: a settings export beyond this is no backup of ours.
const MAX_BYTES = 64 * 1024 * 1024;

export const MESSAGES = Object.freeze({
  noDatabase: '这个浏览器不能保存备份（没有 IndexedDB）',
  openFailed: '打不开备份存储',
  blocked: '打不开备份存储（另一个标签页正在升级它，请关掉其他标签页）',
  quota: '浏览器给本页的存储空间不够了',
  writeFailed: '无法写入备份',
  listFailed: '无法读取备份列表',
  readFailed: '这份备份读不出来',
  badReason: '备份原因无效',
  tooLarge: '数据太大，超过了备份的上限',
  notExport: '内容不是一份设置导出',
  tooMany: '这一刻的备份太多了',
  badId: '备份编号无效',
  missing: '找不到这份备份',
});

// The browser's reason after ours, so a rare failure can still be told apart.
function failure(what, error) {
  if (error?.name === 'QuotaExceededError') return new Error(`${MESSAGES.quota}（QuotaExceededError）`);
  const said = error?.name || error?.message ? `（${error.name || ''}${error.message ? `: ${error.message}` : ''}）` : '';
  return new Error(what + said);
}

// The page's IndexedDB; reading it throws where the browser denies the page storage.
function pageIndexedDB() {
  try {
    return globalThis.indexedDB;
  } catch {
    return undefined;
  }
}

export function webBackupStore() {
  let opening = null;

  function open() {
    opening ??= openDatabase().catch((error) => {
      // Tried again at the next call: a store that failed once may open later.
      opening = null;
      throw error;
    });
    return opening;
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const indexedDB = pageIndexedDB();
      if (typeof indexedDB?.open !== 'function') {
        reject(new Error(MESSAGES.noDatabase));
        return;
      }
      let request;
      try {
        request = indexedDB.open(DATABASE_NAME, DATABASE_VERSION);
      } catch (error) {
        reject(failure(MESSAGES.openFailed, error));
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE);
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another tab upgrading the database, or the browser clearing the site's data: let go,
        // and open again at the next call.
        db.onversionchange = () => {
          db.close();
          opening = null;
        };
        db.onclose = () => {
          opening = null;
        };
        resolve(db);
      };
      request.onerror = () => reject(failure(MESSAGES.openFailed, request.error));
      request.onblocked = () => reject(new Error(MESSAGES.blocked));
    });
  }

  // Runs `work(store, outcome)` in one transaction, its requests answered by callbacks (the
  // transaction stays open only while requests are pending). Resolves with what work set as
  // outcome.result once the transaction has committed; rejects with `what` and the reason when
  // anything in it failed, or with the error work passed to outcome.refuse (which undoes it all).
  async function transaction(mode, what, work) {
    const db = await open();
    return new Promise((resolve, reject) => {
      const outcome = { result: undefined, refusal: null };
      let tx;
      try {
        // Strict: committed means on disk, as the desktop's backups are flushed before renaming.
        tx = db.transaction(STORE, mode, { durability: 'strict' });
        tx.oncomplete = () => resolve(outcome.result);
        tx.onabort = () => reject(outcome.refusal ?? failure(what, tx.error));
        outcome.refuse = (error) => {
          outcome.refusal = error;
          tx.abort();
        };
        work(tx.objectStore(STORE), outcome);
      } catch (error) {
        outcome.refusal ??= failure(what, error);
        try {
          tx?.abort();
        } catch {
          // never begun, or already over: nothing was written
        }
        if (!tx) reject(outcome.refusal);
      }
    });
  }

  return {
    async write(reason, content) {
      if (!isValidReason(reason)) throw new Error(MESSAGES.badReason);
      if (typeof content !== 'string') throw new Error(MESSAGES.notExport);
      // Measured in UTF-8, as the desktop measures its files; stored as the text itself.
      const size = new Blob([content]).size;
      if (size > MAX_BYTES) throw new Error(MESSAGES.tooLarge);
      if (!isSettingsExport(content)) throw new Error(MESSAGES.notExport);
      return transaction('readwrite', MESSAGES.writeFailed, (store, outcome) => {
        const keys = store.getAllKeys();
        keys.onsuccess = () => {
          const taken = keys.result.filter((key) => typeof key === 'string');
          const id = freeBackupId(nowMs(), reason, taken);
          if (id === null) {
            outcome.refuse(new Error(MESSAGES.tooMany));
            return;
          }
          const record = backupRecord(content, size);
          store.add(record, id);
          for (const old of rotatedOut(taken, id)) store.delete(old);
          outcome.result = backupEntry(id, record);
        };
      });
    },

    // Every record, newest first. Each is read on its own: one that cannot be read back is
    // listed as unreadable and the others still come.
    list() {
      return transaction('readonly', MESSAGES.listFailed, (store, outcome) => {
        const keys = store.getAllKeys();
        keys.onsuccess = () => {
          const entries = [];
          outcome.result = entries;
          for (const key of keys.result) {
            const request = store.get(key);
            request.onsuccess = () => entries.push(backupEntry(key, request.result));
            request.onerror = (event) => {
              // Kept from aborting the transaction: the rest of the list still reads.
              event.preventDefault();
              entries.push(backupEntry(key, undefined));
            };
          }
        };
      }).then(sortBackupEntries);
    },

    // The export text of the backup with this id: only an id of the store's own form that the
    // store holds, as a backup of ours.
    async read(id) {
      if (!isValidBackupId(id)) throw new Error(MESSAGES.badId);
      const value = await transaction('readonly', MESSAGES.readFailed, (store, outcome) => {
        const request = store.get(id);
        request.onsuccess = () => {
          outcome.result = request.result;
        };
      });
      if (value === undefined) throw new Error(MESSAGES.missing);
      const content = backupContent(value);
      if (!content) throw new Error(MESSAGES.readFailed);
      try {
        return await content.text();
      } catch (error) {
        throw failure(MESSAGES.readFailed, error);
      }
    },
  };
}
