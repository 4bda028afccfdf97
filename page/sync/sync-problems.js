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
  'too-large': '文件超过 64 MB，不像是同步文件',
  'not-regular': '这不是普通文件（可能是链接或文件夹）',
  'not-found': '文件不存在',
  keyring: '系统钥匙串不可用，无法保存或读取同步密钥',
  io: '读写同步文件时出错',
  'no-folder': '还没有选择同步文件夹',
  'not-a-space': '这个文件夹里没有同步空间（找不到 qingribu-space.json）',
  'space-exists': '这个文件夹里已经有一个同步空间，请选择“加入”',
  'bad-manifest': '同步空间的说明文件 qingribu-space.json 已损坏',
  'wrong-passphrase': '口令不对',
  'other-space': '这是另一个同步空间的文件，不会合并',
  'newer-format': '这个文件来自更新版本的晴日簿，请先升级本机的晴日簿',
  damaged: '文件已损坏或被改动过（无法通过验证），不会合并',
  'no-key': '本机找不到这个同步空间的密钥，请重新输入家庭口令',
  'passphrase-short': '口令至少要 8 个字符',
  'passphrase-mismatch': '两次输入的口令不一样',
  'no-device-name': '请给这台设备起个名字',
  'backup-failed': '备份没有写成，为了不丢记录，这次先不合并',
  'storage-full': '本机存储空间不够，合并后的记录存不下',
  unavailable: '这个版本的晴日簿还不能同步文件夹',
  offline: '连不上服务器（没有网络，或服务器没有开）',
  timeout: '服务器太久没有回应，稍后会再试',
  tls: '服务器的证书不可信或加密连接失败，为了安全不会连接',
  unauthorized: '服务器的用户名或密码不对，同步已暂停，改好后会继续',
  'no-parent': '服务器上没有这个地址的上一级文件夹，请先在服务器上建好它',
  quota: '服务器上的空间已满',
  'server-error': '服务器出错了，稍后会再试',
  redirect: '服务器把请求转到了别的地址，为了安全不会跟过去，请填写准确的地址',
  'bad-address': '服务器地址要以 https:// 开头（只有本机地址可以用 http://），且不能带用户名、密码或“?”“#”后的部分',
  'bad-web-address': '网页版的地址要以 https:// 开头',
  'bad-user': '请填写服务器的用户名（不能含有冒号）',
  'bad-password': '请填写服务器的密码（应用密码）',
  'no-server': '还没有填写同步服务器',
  'link-other-space': '这个地址上的同步空间不是加入链接里的那一个',
  'space-missing': '服务器上找不到同步空间的文件夹（地址不对，或文件夹被删除了）',
});

// On the web edition the browser hides why a request got no answer: the server may also not allow
// this page's address.
export const OFFLINE_WEB_HINT = '如果网络没有问题，可能是服务器不允许这个网页版的地址访问（见说明里的“跨域访问（CORS）”）。';

export function causeText(code) {
  return CAUSES[code] ?? CAUSES.io;
}

const HOST_CODES = new Set([
  'folder-missing',
  'not-writable',
  'disk-full',
  'bad-name',
  'too-large',
  'not-regular',
  'not-found',
  'keyring',
  'io',
  'no-server',
  'bad-address',
  'offline',
  'timeout',
  'tls',
]);

// A host's rejection (or anything thrown) as a SyncProblem; one already is stays as it is.
export function asProblem(error, file = null) {
  if (error instanceof SyncProblem) return error;
  const text = String(error?.message ?? error);
  const match = /^\S+?:\s+([a-z-]+):/.exec(text);
  const code = match && HOST_CODES.has(match[1]) ? match[1] : 'io';
  return new SyncProblem(code, file);
}
