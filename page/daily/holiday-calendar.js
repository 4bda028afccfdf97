// Everything the holiday calendar shows, from the records: the period (the current holiday or a
// chosen year), its days with their steps, the streak figures, and the choices the filter and the
// year chooser offer. Pure: the records, today and the choice are arguments.
import { chosenTasks, currentStreak, dayShares, runFigures } from './holiday-days.js';
import { currentPeriod, recordYears, yearPeriod } from './holiday-period.js';

// `choice`: { filter: a task id or '' for all, year: 'YYYY' or '' for the current holiday }; a
// choice the records no longer offer falls back to all tasks and the current holiday.
export function holidayCalendar({ tasks, taskCheck, profile }, today, choice = {}, runBefore = undefined) {
  const list = chosenTasks(tasks);
  const filter = list.some((task) => task.id === choice.filter) ? choice.filter : '';
  const years = recordYears(taskCheck, today);
  const year = years.includes(choice.year) ? choice.year : '';
  const period = (year && yearPeriod(taskCheck, year, today)) || currentPeriod(profile, taskCheck, today);
  const days = dayShares(tasks, taskCheck, period.from, period.to, filter);
  return {
    tasks: list,
    years,
    filter,
    year,
    period,
    days,
    ...runFigures(days),
    current: currentStreak(taskCheck, today, filter, runBefore),
    checkInDays: days.filter((day) => day.checkedIn).length,
  };
}
