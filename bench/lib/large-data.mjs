// The data sets of the scale benchmarks, shared by the jsdom benchmarks and the real-window ones:
// three years of use (and multiples of it) and a new user's first week, as the page stores them.
// Deterministic: the same arguments always give the same records, so runs compare.
//
//   largeRecords(scale)  scale × (1096 days of check-ins, 2,000 reading-log entries over 20 plans,
//                        100 schedule rows, 200 reminders, 50 milestones), ending at `today`;
//                        the task list (8 tasks) does not grow with the scale.
//   presetRecords()      the presets with a week of check-ins and reading, a named profile.
//   storageEntries(r)    [[storage key, JSON text], …] to seed a profile's local storage.
//
// Every reminder's minute is a multiple of 5 (a tick at hh:m2 fires nothing), every day of the
// check-ins has entries (the streak runs back over all of them: the longest count), and no plan
// has reached its total unmarked (drawing the reading tab never finishes one and stores it).
import { addDays, formatDate } from '../../page/foundation/dates.js';
import { freshPreset } from '../../page/foundation/presets.js';
import { MEMBERS, STORAGE_KEYS } from '../../page/records/keys.js';

// Wednesday 2026-08-05, 10:00 local.
export const TODAY = new Date(2026, 7, 5, 10, 0, 0);

export const DAYS = 1096;
export const LOG_ENTRIES = 2000;
export const PLANS = 20;
export const SCHEDULE_ROWS = 100;
export const REMINDERS = 200;
export const MILESTONES = 50;

const CATEGORIES = ['学习', '运动', '娱乐', '休息', ''];
const DAY_FILTERS = [undefined, '每天', '工作日', '节假日'];
const REPEATS = ['daily', 'weekday', 'weekend', 'once'];
const MODES = ['pages', 'chapters', 'time'];
const EMOJI = ['📖', '✏️', '🎨', '💪', '🍎', '😴', '🎹', '🧸', '📺', '🛌', '🏊', '👨‍👩‍👧'];

const SCHEDULE_TEXTS = [
  '晨读（古诗/课文）', '口算练习', '练字一页', '户外跳绳 <300下>', '吃水果、休息', '英语启蒙 & 儿歌',
  '画画/积木', '午睡', '钢琴练习 "小步舞曲"', '亲子阅读', '整理书包', '游泳课', '看动画片（限时）',
  '帮忙做家务', '科学小实验', '背单词 <Unit 3>', '围棋课', '洗澡、刷牙',
];
const REMINDER_TEXTS = [
  '起床啦', '喝水', '晨读时间', '眼保健操', '该写作业了', '练琴 "15分钟"', '出门运动', '收拾玩具',
  '吃药 <维生素>', '准备晚饭 & 摆碗筷', '读书打卡', '关电视', '洗漱睡觉', '背古诗',
];
const MILESTONE_TEXTS = [
  '暑假作业完成', '读完一本书', '学会游泳', '跳绳连续100下', '钢琴考级 <一级>', '背会10首古诗',
  '自己整理房间', '英语绘本 & 儿歌', '口算全对一周', '学会骑自行车', '完成"小小科学家"手册',
];
const BOOKS = [
  '父与子', '西游记少儿版', '小王子', '夏洛的网', '窗边的小豆豆', '安徒生童话', '十万个为什么 <动物篇>',
  '没头脑和不高兴', '稻草人', '昆虫记', '"神奇校车"全集', '大林和小林', '爱的教育', '城南旧事',
  '格林童话 & 伊索寓言', '木偶奇遇记', '草房子', '假如给我三天光明', '海底两万里', '中国神话故事',
];

// The task list of the large data sets: the preset tasks and two the family added.
const TASKS = [
  ...freshPreset('tasks'),
  { id: 'piano', name: '练琴 <音阶>', target: '≥20分钟', emoji: '🎹' },
  { id: 'words', name: '背单词 & 短语', target: '10个', emoji: '🔤' },
];

// A small deterministic generator (mulberry32), so the values vary without changing between runs.
function randomFrom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pick = (random, list) => list[Math.floor(random() * list.length)];
const hhmm = (minutes) => `${String(Math.floor(minutes / 60) % 24).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

// `count` schedule rows from 06:00 on, of 10 to 60 minutes each; rows wrap past midnight.
export function scheduleRows(count, random = randomFrom(1)) {
  let start = 6 * 60;
  return Array.from({ length: count }, (_, i) => {
    const length = 10 + 5 * Math.floor(random() * 11);
    const row = {
      time: `${hhmm(start)}-${hhmm(start + length)}`,
      content: `${pick(random, SCHEDULE_TEXTS)}${i >= SCHEDULE_TEXTS.length ? ` ${i}` : ''}`,
      emoji: pick(random, EMOJI),
      type: CATEGORIES[i % CATEGORIES.length],
    };
    const day = DAY_FILTERS[i % DAY_FILTERS.length];
    if (day !== undefined) row.day = day;
    start = (start + length + 5) % (24 * 60);
    return row;
  });
}

// `count` reminders on minutes that are multiples of 5 from 05:00 on, stored in the order they were
// added (not by time); one in ten switched off, repeats mixed.
export function reminders(count, random = randomFrom(2)) {
  const list = Array.from({ length: count }, (_, i) => ({
    time: hhmm(5 * 60 + ((i * 5) % (19 * 60))),
    content: `${pick(random, REMINDER_TEXTS)} ${i + 1}`,
    enabled: i % 10 !== 9,
    repeat: REPEATS[i % REPEATS.length],
  }));
  // Shuffled (Fisher–Yates), as a list edited over years is.
  for (let i = list.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}

// Check-ins of `tasks` on each of the `days` days up to and including `today`: most ticked, some
// unticked again (false entries stay), a task now and then not touched that day. `retired`: the id
// of a task given up since, with entries in the oldest third only, as a deleted task leaves them.
export function checkIns(tasks, days, { today = TODAY, retired = null, random = randomFrom(3) } = {}) {
  const map = {};
  for (let back = days - 1; back >= 0; back -= 1) {
    const day = {};
    for (const task of tasks) {
      const r = random();
      if (r < 0.8) day[task.id] = true;
      else if (r < 0.9) day[task.id] = false;
    }
    if (retired !== null && back >= (days * 2) / 3) day[retired] = random() < 0.7;
    // At least one entry a day, so the streak is unbroken.
    if (Object.keys(day).length === 0) day[tasks[0].id] = false;
    map[formatDate(addDays(today, -back))] = day;
  }
  return map;
}

// `planCount` reading plans and `entryCount` log entries over the `days` days up to `today`. The
// books are read one after another, a few at a time; the last quarter of the plans are still being
// read (their totals above what is logged), the others are marked finished as the page marks them
// (negative total, finish date of the last entry). Entries are stored in the order they were added.
export function readingData(planCount, entryCount, days, today = TODAY, random = randomFrom(4)) {
  const open = Math.max(1, Math.floor(planCount / 4));
  const finishedCount = planCount - open;
  const plans = Array.from({ length: planCount }, (_, i) => ({
    id: `book${i + 1}`,
    name: `${BOOKS[i % BOOKS.length]}${i >= BOOKS.length ? `（第${Math.floor(i / BOOKS.length) + 1}册）` : ''}`,
    mode: MODES[i % MODES.length],
    daily: [15, 2, 30][i % MODES.length],
    total: 0,
    startDate: '',
  }));
  const logged = plans.map(() => ({ read: 0, first: '', last: '' }));
  const entries = [];
  for (let j = 0; j < entryCount; j += 1) {
    const back = days - 1 - Math.floor((j * days) / entryCount);
    const share = (days - 1 - back) / days; // 0 at the oldest day, towards 1 at today
    // Finished books take the older part of the time, one after another; the open ones the rest.
    const slot = Math.floor(share * (finishedCount + 1));
    const index = slot < finishedCount ? slot : finishedCount + Math.floor(random() * open);
    const plan = plans[index];
    const amount = plan.mode === 'pages' ? 5 + Math.floor(random() * 26) : plan.mode === 'chapters' ? 1 + Math.floor(random() * 3) : 15 + 5 * Math.floor(random() * 10);
    const date = formatDate(addDays(today, -back));
    entries.push({ bookId: plan.id, date, amount });
    const book = logged[index];
    book.read += amount;
    if (book.first === '') book.first = date;
    book.last = date;
  }
  plans.forEach((plan, i) => {
    const book = logged[i];
    plan.startDate = book.first || formatDate(today);
    if (i < finishedCount) {
      plan.total = -book.read;
      plan.finishDate = book.last || formatDate(today);
    } else {
      plan.total = book.read + 100 + 50 * (i % 5);
    }
  });
  return { readingPlans: plans, reading: entries };
}

// `count` milestones, a few a month, from before the check-ins began to two months after `today`,
// some on this week's days; the past ones mostly reached.
export function milestones(count, days, today = TODAY, random = randomFrom(5)) {
  const list = [];
  const done = {};
  for (let i = 0; i < count; i += 1) {
    const back = Math.round(days - 1 - (i * (days + 60)) / Math.max(1, count - 1));
    const milestone = {
      date: formatDate(addDays(today, i === count - 2 ? 2 : -back)),
      name: `${pick(random, MILESTONE_TEXTS)} ${i + 1}`,
    };
    list.push(milestone);
    if (milestone.date < formatDate(today) && random() < 0.8) done[`${milestone.date}||${milestone.name}`] = true;
  }
  // Stored in the order they were added, which is not by date.
  for (let i = list.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return { shortTermMilestones: list, milestoneDone: done };
}

function profile(days, today) {
  return { name: '小明', gender: '男', birthday: '2018-03-14', stage: '二年级', startDate: formatDate(addDays(today, 1 - days)) };
}

// All nine record members of `scale` × three years of use, ending at `today`. With `listScale`
// the lists the user keeps (schedule rows, reminders, reading plans, milestones) are that many
// times three years' instead: `largeRecords(2, { listScale: 1 })` is six years of history (check-ins
// and reading log) behind the same lists, what a user who keeps on using the app has.
export function largeRecords(scale = 1, { today = TODAY, listScale = scale } = {}) {
  const n = (count) => Math.round(count * scale);
  const list = (count) => Math.round(count * listScale);
  const days = n(DAYS);
  const tasks = structuredClone(TASKS);
  const records = {
    schedule: scheduleRows(list(SCHEDULE_ROWS)),
    tasks,
    alarms: reminders(list(REMINDERS)),
    taskCheck: checkIns(tasks, days, { today, retired: 'abacus' }),
    ...readingData(list(PLANS), n(LOG_ENTRIES), days, today),
    ...milestones(list(MILESTONES), days, today),
    profile: profile(days, today),
  };
  return Object.fromEntries(MEMBERS.map((member) => [member, records[member]]));
}

// A new user's records: the presets, a named profile, and the last 7 days of check-ins and reading.
export function presetRecords({ today = TODAY } = {}) {
  const tasks = freshPreset('tasks');
  const readingPlans = freshPreset('readingPlans');
  const reading = [];
  for (let back = 6; back >= 0; back -= 1) {
    const date = formatDate(addDays(today, -back));
    const plan = readingPlans[back % 2];
    if (date >= plan.startDate) reading.push({ bookId: plan.id, date, amount: back % 2 ? 1 : 12 });
  }
  const records = {
    schedule: freshPreset('schedule'),
    tasks,
    alarms: freshPreset('alarms'),
    taskCheck: checkIns(tasks, 7, { today }),
    reading,
    milestoneDone: {},
    shortTermMilestones: freshPreset('shortTermMilestones'),
    readingPlans,
    profile: profile(7, today),
  };
  return Object.fromEntries(MEMBERS.map((member) => [member, records[member]]));
}

// A new user's records whose reading log holds `entries` entries over three years (20 plans): a
// valid import of that size. Three years of every other member beside 100,000 entries would not
// fit the engine's local storage quota of 5 MiB.
export function hugeLogRecords(entries, { today = TODAY } = {}) {
  return { ...presetRecords({ today }), ...readingData(20, entries, 1096, today) };
}

// The local-storage entries that hold `records`, one per member, as the page writes them.
export function storageEntries(records) {
  return MEMBERS.map((member) => [STORAGE_KEYS[member], JSON.stringify(records[member])]);
}
