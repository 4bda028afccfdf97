// Which days a schedule row or a reminder applies on. A row names its days in words ("每天",
// "工作日", "节假日"), a reminder by its repeat ("daily", "weekday", "weekend", "once"); both read
// through the one rule below, so a bell's reminder applies on exactly the days of its row.
import { now } from './clock.js';
import { isoWeekday } from './dates.js';
import { asText } from './record-values.js';

const REPEAT_OF_DAY = { 工作日: 'weekday', 节假日: 'weekend' };

// The reminder repeat that matches a schedule row's day filter.
export function repeatForDay(day) {
  const filter = asText(day);
  return Object.hasOwn(REPEAT_OF_DAY, filter) ? REPEAT_OF_DAY[filter] : 'daily';
}

// "weekday" applies Monday to Friday, "weekend" Saturday and Sunday; "daily", "once" and anything
// unknown apply every day.
export function repeatAppliesOn(repeat, date = now()) {
  const weekday = isoWeekday(date);
  if (repeat === 'weekday') return weekday <= 5;
  if (repeat === 'weekend') return weekday >= 6;
  return true;
}

export function dayFilterMatches(day, date = now()) {
  return repeatAppliesOn(repeatForDay(day), date);
}
