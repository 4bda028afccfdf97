// Why a sync or a step of the card failed, as a code and the words the card shows. The host's
// commands reject with "<command>: <code>: <detail>"; the page's own checks use the same codes.
export class SyncProblem extends Error {
  constructor(code, file = null) {
    super(causeText(code));
    this.name = 'SyncProblem';
    this.code = code;
    this.file = file;
  }
}

const CAUSES = Object.freeze({
  'folder-missing': '同步文件夹不存在或已被移走',
  'not-writable': '同步文件夹不能写入（没有写入权限或是只读的）',
  'disk-full': '磁盘已满，同步文件写不进去',
  'bad-name': '文件名不符合同步空间的格式',
  'too-large': '文件太大，不像是同步文件',
  'not-regular': '这不是普通文件（可能是链接或文件夹）',
  'not-found': '文件不存在',
  keyring: '系统钥匙串不可用，无法保存或读取同步密钥',
  io: '读写同步文件夹时出错',
  'no-folder': '还没有选择同步文件夹',
  'not-a-space': '这个文件夹里没有同步空间（找不到 qingribu-space.json）',
  'space-exists': '这个文件夹里已经有一个同步空间，请选择“加入”',
  'bad-manifest': '同步空间的说明文件 qingribu-space.json 已损坏',
  'wrong-passphrase': '口令不对',
  'other-space': '这是另一个同步空间的文件，不会合并',
  'newer-format': '这个文件来自更新版本的晴日簿，请先升级本机的晴日簿',
  damaged: '文件已损坏或被改动过（无法通过验证），不会合并',
  'no-key': '本机找不到这个同步空间的密钥，请重新加入',
  'passphrase-short': '口令至少要 8 个字符',
  'passphrase-mismatch': '两次输入的口令不一样',
  'no-device-name': '请给这台设备起个名字',
  'backup-failed': '备份没有写成，为了不丢记录，这次先不合并',
  'storage-full': '本机存储空间不够，合并后的记录存不下',
  unavailable: '这个版本的晴日簿还不能同步文件夹',
});

export function causeText(code) {
  return CAUSES[code] ?? CAUSES.io;
}

const HOST_CODES = new Set(['folder-missing', 'not-writable', 'disk-full', 'bad-name', 'too-large', 'not-regular', 'not-found', 'keyring', 'io']);

// A host's rejection (or anything thrown) as a SyncProblem; one already is stays as it is.
export function asProblem(error, file = null) {
  if (error instanceof SyncProblem) return error;
  const text = String(error?.message ?? error);
  const match = /^\S+?:\s+([a-z-]+):/.exec(text);
  const code = match && HOST_CODES.has(match[1]) ? match[1] : 'io';
  return new SyncProblem(code, file);
}
