// The desktop edition's answer to a full disk. The web view keeps local storage in memory and
// writes it to disk later, so a write made here never fails where the page sees it; the host
// watches the free space of the disk holding the records instead. While the host says that disk
// cannot take them, every write of records is refused as a full storage is (no "✅ 已保存", no
// "导入成功"), a notice says so at once and stays, and a change stored just before the host
// noticed is reported as not saved. The host says when the room changes; the page asks again
// after each write and at start.
import { refuseWrites, storedLength } from '../records/storage.js';
import { noteWrite, onWritten } from '../records/write-outcome.js';

export const DISK_ROOM_CHANGED = 'qingribu-disk-room-changed';
export const DISK_FULL = '存放记录的磁盘已满，更改无法保存';
export const DISK_FULL_NOTICE = '⚠️ 存放记录的磁盘已满，现在的更改不会保存。请腾出磁盘空间，之后会自动恢复保存。';

function diskFullError() {
  const error = new Error(DISK_FULL);
  error.name = 'DiskFullError';
  return error;
}

function showNotice(doc) {
  if (doc.getElementById('diskFullNotice')) return;
  const notice = doc.createElement('div');
  notice.id = 'diskFullNotice';
  notice.className = 'disk-full-notice';
  notice.setAttribute('role', 'alert');
  notice.textContent = DISK_FULL_NOTICE;
  doc.body.prepend(notice);
}

// `ask(bytes)` resolves to the host's {enough, free} before a write of `bytes` bytes (0: none).
// Returns a function that stops watching.
export function watchDiskRoom({ ask, doc = document }) {
  let full = false;
  // Keys stored since the host last said there was room: a "no room" answer covers them too.
  const unconfirmed = new Set();

  // `asked`: the keys stored when the question was sent; a "room" answer confirms only those.
  const apply = (room, asked) => {
    if (!room || typeof room.enough !== 'boolean') return;
    if (room.enough) {
      for (const key of asked) unconfirmed.delete(key);
      if (!full) return;
      full = false;
      refuseWrites(null);
      doc.getElementById('diskFullNotice')?.remove();
      return;
    }
    if (!full) {
      full = true;
      refuseWrites(diskFullError());
      showNotice(doc);
    }
    for (const key of unconfirmed) noteWrite(key, false);
    unconfirmed.clear();
  };
  const check = (bytes = 0) => {
    const asked = [...unconfirmed];
    return Promise.resolve()
      .then(() => ask(bytes))
      .then(
        (room) => apply(room, asked),
        () => {
          // No answer from the host: nothing is known, nothing changes.
        },
      );
  };

  const stopWritten = onWritten((key) => {
    unconfirmed.add(key);
    void check(storedLength(key));
  });
  const changed = () => void check();
  doc.addEventListener(DISK_ROOM_CHANGED, changed);
  void check();
  return () => {
    stopWritten();
    doc.removeEventListener(DISK_ROOM_CHANGED, changed);
  };
}
