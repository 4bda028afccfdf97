// An imported settings file → the new record members. Pure: the current records come in as an
// argument and nothing is written here.
import { asText, isRecord } from '../foundation/record-values.js';
import { FILE_MEMBERS } from '../records/keys.js';
import { MEMBER_TABLE } from '../records/members.js';
import { repairRecords } from '../records/repair.js';

const NOT_AN_OBJECT = '文件格式不正确';
const NOTHING_USABLE = '文件里没有可导入的设置或记录';
export const NOT_JSON = '文件内容不是完整的设置数据';
export const TOO_DEEP = '文件里的数据层次太多，不是本程序导出的设置文件';
// An exported file nests four levels (file, member, entry, field); far deeper nesting can only be
// made by hand and cannot be stored or copied (the engines' recursion ends before 10,000 levels).
export const MAX_DEPTH = 64;

// The file's text → its JSON object. Text that is not JSON throws NOT_JSON with the parser's own
// message after it; JSON that is not an object throws NOT_AN_OBJECT, nesting deeper than
// MAX_DEPTH throws TOO_DEEP; members of the wrong kind, or none usable, throw as memberProblems
// says. Neither `_type` nor `_v` is looked at.
export function parseSettingsFile(text) {
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    throw new Error(`${NOT_JSON}（${error?.message ?? error}）`);
  }
  if (parsed === null || typeof parsed !== 'object') throw new Error(NOT_AN_OBJECT);
  if (deeperThan(parsed, MAX_DEPTH)) throw new Error(TOO_DEEP);
  const problems = memberProblems(parsed);
  if (problems.length > 0) throw new Error(problems.join('；'));
  return parsed;
}

// What a member of each kind must be. A list holds records (one that holds some records among
// other values gives those records); the check-in and milestone maps may also be given as empty
// (null, false, 0 or empty text); the profile may be null (no profile).
const emptyMap = (value) => value === null || value === false || value === 0 || value === '';
const KIND_RULES = {
  list: { fits: Array.isArray, wrong: '不是列表' },
  map: { fits: (value) => isRecord(value) || emptyMap(value), wrong: '不是记录表' },
  record: { fits: (value) => isRecord(value) || value === null, wrong: '不是档案记录' },
};

// A reading log entry counts only with the plan it belongs to.
const usableEntry = (member, entry) => isRecord(entry) && (member !== 'reading' || asText(entry.bookId) !== '');

// Why the file cannot be imported, one text per member of the wrong kind (each named), or the
// one reason that no member is usable; empty when it can. Whatever is not a member is left alone.
function memberProblems(file) {
  const problems = [];
  let usable = 0;
  for (const member of FILE_MEMBERS) {
    if (!Object.hasOwn(file, member)) continue;
    const value = file[member];
    const { kind, label } = MEMBER_TABLE[member];
    const name = `「${label}」（${member}）`;
    if (!KIND_RULES[kind].fits(value)) problems.push(`${name}${KIND_RULES[kind].wrong}`);
    else if (kind === 'list' && value.length > 0 && !value.some((entry) => usableEntry(member, entry))) {
      problems.push(`${name}里没有一条可用的记录`);
    } else usable += 1;
  }
  if (problems.length > 0) return problems.map((problem, i) => (i === 0 ? `文件里的${problem}` : problem));
  return usable === 0 ? [NOTHING_USABLE] : [];
}

// Whether lists and objects nest more than `limit` levels; without recursion, so any depth is safe.
function deeperThan(root, limit) {
  const pending = [[root, 1]];
  while (pending.length > 0) {
    const [value, depth] = pending.pop();
    if (depth > limit) return true;
    for (const key in value) {
      if (!Object.hasOwn(value, key)) continue;
      const inner = value[key];
      if (inner !== null && typeof inner === 'object') pending.push([inner, depth + 1]);
    }
  }
  return false;
}

// Only records of their kind get into a list; null, numbers, texts and lists inside it are dropped.
const recordsIn = (list) => list.filter(isRecord);

// The members an import writes. `file` is the parsed file, `current` the records it replaces.
//   schedule, tasks, shortTermMilestones, readingPlans: the file's list, else the current one
//   alarms: the file's list, normalised; anything else gives no reminders
//   profile: the file's value whenever the member is present (null removes the profile)
//   taskCheck, milestoneDone: the file's map, else an empty one
//   reading: the file's list as it stands (the start-up repair applies at the next start), else empty
export function importedRecords(file, current) {
  const member = (name) => (Object.hasOwn(file, name) ? file[name] : undefined);
  const listOrCurrent = (name) => (Array.isArray(member(name)) ? recordsIn(member(name)) : current[name]);
  const listOrEmpty = (name) => (Array.isArray(member(name)) ? recordsIn(member(name)) : []);
  const repaired = repairRecords({
    schedule: listOrCurrent('schedule'),
    tasks: listOrCurrent('tasks'),
    alarms: listOrEmpty('alarms'),
    shortTermMilestones: listOrCurrent('shortTermMilestones'),
    readingPlans: listOrCurrent('readingPlans'),
    // A present profile that is not a record (a number, a list) reads as none.
    profile: Object.hasOwn(file, 'profile') ? member('profile') : current.profile,
    // Present or not, a value that is not a plain object gives an empty map.
    taskCheck: member('taskCheck') ?? null,
    milestoneDone: member('milestoneDone') ?? null,
  });
  return { ...repaired, reading: listOrEmpty('reading') };
}
