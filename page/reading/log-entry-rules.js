// What the reading form accepts as a log entry. Pure: today comes in.
import { asciiDigits, dayNumber } from '../foundation/dates.js';
import { asText } from '../foundation/record-values.js';

// More pages, chapters or minutes than anyone logs in one entry is a typing slip.
const MAX_AMOUNT = 100000;

export const ENTRY_MESSAGES = Object.freeze({
  noAmount: '请填写今天的进度',
  badAmount: `进度请填 1 到 ${MAX_AMOUNT} 之间的整数`,
  futureDate: '日期不能晚于今天',
});

// A whole amount from 1 to MAX_AMOUNT (ASCII or full-width digits), else null. "1e3", "2.5" and
// "-4" are no whole amounts.
export function wholeAmount(text) {
  const plain = asciiDigits(text).trim();
  if (!/^\d{1,7}$/.test(plain)) return null;
  const amount = Number(plain);
  return amount >= 1 && amount <= MAX_AMOUNT ? amount : null;
}

// Why the typed amount and date cannot be logged, or null when they can. An empty date means today.
export function entryProblem(amountText, date, today) {
  if (asText(amountText).trim() === '') return ENTRY_MESSAGES.noAmount;
  if (wholeAmount(amountText) === null) return ENTRY_MESSAGES.badAmount;
  if (date !== '' && dayNumber(date) > dayNumber(today)) return ENTRY_MESSAGES.futureDate;
  return null;
}
