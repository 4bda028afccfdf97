// Stored records for layout checks, as local-storage items: a short profile over the presets, and
// records full of long texts (100 unbroken Latin letters, 200 Chinese characters, long digits, a
// long profile name, a long milestone date text) in every list the views draw. Dates fit the week
// of Saturday 2026-12-19.
const LATIN = 'Pneumonoultramicroscopicsilicovolcanoconiosis'.repeat(3).slice(0, 100);
const DIGITS = '1234567890'.repeat(4);
const HAN = '床前明月光疑是地上霜举头望明月低头思故乡'.repeat(10);
const LONG_NAME = 'Maximilian-Alexander_von_Sonnenschein' + '小明'.repeat(10) + 'Wolfgang'.repeat(4);

const json = (value) => JSON.stringify(value);
export const NAMED = { qingribu_profile_v1: json({ name: '小明', gender: '男', birthday: '2018-05-01', startDate: '2026-08-01', stage: '三年级' }) };
export const LONG = {
  qingribu_profile_v1: json({ name: LONG_NAME, gender: '男', birthday: '2018-05-01', startDate: '2026-08-01', stage: HAN }),
  qingribu_schedule_v1: json([
    { time: '07:30-08:00', content: LATIN, emoji: '🌅', type: '休息' },
    { time: '08:00-09:00', content: HAN, emoji: '📖', type: '学习' },
    { time: `09:00-10:00（${HAN.slice(0, 30)}）`, content: DIGITS, emoji: '💪', type: LATIN },
    { time: '21:00', content: '睡觉', emoji: '🛌', type: '休息' },
  ]),
  qingribu_tasks_v1: json([
    { id: 't1', name: LATIN, target: DIGITS, emoji: '📝' },
    { id: 't2', name: HAN, target: LATIN, emoji: '📖' },
    { id: 't3', name: '口算', target: '1页', emoji: '🔢' },
  ]),
  qingribu_alarms_v1: json([
    { time: '07:30', content: LATIN, enabled: true, repeat: 'daily' },
    { time: '09:00', content: HAN, enabled: true, repeat: 'daily' },
    { time: '10:30', content: LATIN + HAN, enabled: true, repeat: 'daily' },
  ]),
  qingribu_taskcheck_v1: json({
    '2026-12-14': { t1: true, t2: true, t3: true },
    '2026-12-16': { t1: true },
    '2026-12-19': { t3: true },
  }),
  qingribu_shortterm_v1: json([
    { date: '2026-12-15', name: LATIN },
    { date: `2026-12-18 ${HAN.slice(0, 40)}${DIGITS}`, name: HAN },
    { date: '2026-12-20', name: DIGITS + LATIN },
    { date: '2027-01-10', name: LATIN },
  ]),
  qingribu_milestone_v1: json({ [`2026-12-15||${LATIN}`]: true }),
  qingribu_readingplans_v1: json([
    { id: 'book1', name: LATIN, mode: 'pages', daily: 15, total: 200, startDate: '2026-12-01' },
    { id: 'book2', name: HAN, mode: 'chapters', daily: 2, total: 40, startDate: '2026-12-01' },
    { id: 'book3', name: DIGITS, mode: 'time', daily: 30, total: -600, startDate: '2026-11-01', finishDate: '2026-12-10' },
  ]),
  qingribu_reading_v1: json([
    { bookId: 'book1', date: '2026-12-18', amount: 15 },
    { bookId: 'book2', date: '2026-12-19', amount: 2 },
  ]),
};
