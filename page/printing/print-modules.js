// Prints the chosen modules (schedule, tasks, milestones, the summer report) as a clean sheet: the sheet is built in the
// hidden print area and the body's printing-module class limits printing to it until afterprint.
import { AppState } from '../records/app-state.js';
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord, recordsOf } from '../foundation/record-values.js';
import { now } from '../foundation/clock.js';
import { formatDate } from '../foundation/dates.js';
import { summaryBlock } from './summary-sheet.js';

const LOGO = './assets/icons/icon-192.png';

const MODULES = [
  {
    box: 'printSchedule',
    title: ' 的作息表',
    head: ['重复', '时间', '内容', '分类'],
    rows: () => AppState.schedule,
    cells: (entry) => [
      asText(entry.day) || '每天',
      asText(entry.time),
      `${asText(entry.emoji)} ${asText(entry.content)}`,
      asText(entry.type),
    ],
  },
  {
    box: 'printTasks',
    title: ' 的每日任务',
    head: ['任务', '目标'],
    rows: () => AppState.tasks,
    cells: (task) => [asText(task.name), asText(task.target)],
  },
  {
    box: 'printMilestones',
    title: ' 的短期里程碑',
    head: ['截止日期', '目标'],
    rows: () => AppState.shortTermMilestones,
    cells: (milestone) => [asText(milestone.date), asText(milestone.name)],
  },
  {
    // The summer report is a page of its own, not a table.
    box: 'printSummary',
    block: () => {
      const today = now();
      return summaryBlock(AppState, today, formatDate(today));
    },
  },
];

function tableRow(tag, cells) {
  return `<tr>${cells.map((cell) => `<${tag}>${escapeHtml(cell)}</${tag}>`).join('')}</tr>`;
}

function moduleBlock(module, name) {
  if (module.block) return module.block();
  const body = recordsOf(module.rows())
    .map(({ record }) => tableRow('td', module.cells(record)))
    .join('');
  return (
    `<div class="pm-block"><h2 class="pm-title">${escapeHtml(name + module.title)}</h2>` +
    `<table class="pm-table"><thead>${tableRow('th', module.head)}</thead><tbody>${body}</tbody></table></div>`
  );
}

function personName() {
  const profile = AppState.profile;
  return (isRecord(profile) && asText(profile.name)) || '我';
}

export function printModules() {
  const chosen = MODULES.filter((module) => document.getElementById(module.box)?.checked === true);
  if (chosen.length === 0) {
    window.alert('请至少勾选一个要打印的模块');
    return;
  }
  const name = personName();
  const footer = document.querySelector('footer')?.textContent.trim() ?? '';
  const area = document.getElementById('printModuleArea');
  if (area) {
    area.innerHTML =
      `<div class="pm-header"><img class="pm-logo" src="${LOGO}" alt=""><span class="pm-brand">晴日簿</span></div>` +
      chosen.map((module) => moduleBlock(module, name)).join('') +
      `<div class="pm-footer">${escapeHtml(footer)}</div>`;
  }
  document.body.classList.add('printing-module');
  window.addEventListener('afterprint', () => document.body.classList.remove('printing-module'), { once: true });
  window.print();
}
