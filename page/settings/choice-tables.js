// The day filters and reminder repeats offered by the settings editors: value, emoji and label.
// Rows show the emoji; the pickers offer the three days and the four repeats in this order.
import { deepFreeze } from '../foundation/deep-freeze.js';

export const DAY_CHOICES = deepFreeze([
  { value: '每天', emoji: '📅', label: '每天' },
  { value: '工作日', emoji: '💼', label: '工作日' },
  { value: '节假日', emoji: '🎉', label: '节假日' },
]);

export const REPEAT_CHOICES = deepFreeze([
  { value: 'daily', emoji: '📅', label: '每天' },
  { value: 'weekday', emoji: '💼', label: '工作日' },
  { value: 'weekend', emoji: '🎉', label: '周末' },
  { value: 'once', emoji: '1️⃣', label: '单次' },
]);

// An entry without a day counts as every day.
export function entryDay(entry) {
  return entry?.day === undefined ? '每天' : entry.day;
}

// Any other day value keeps its own text but shows the every-day emoji.
export function dayEmoji(day) {
  return DAY_CHOICES.find((choice) => choice.value === day)?.emoji ?? DAY_CHOICES[0].emoji;
}

// An absent or unknown repeat shows as daily.
export function repeatChoice(repeat) {
  return REPEAT_CHOICES.find((choice) => choice.value === repeat) ?? REPEAT_CHOICES[0];
}
