// Reminders read from storage or a file become well-formed Alarm records; other fields are dropped.
import { asText } from '../foundation/record-values.js';

export function normalizeAlarms(value) {
  if (!Array.isArray(value)) return [];
  return Array.from(value, (element) => {
    const alarm = element ?? {};
    return {
      time: asText(alarm.time),
      content: asText(alarm.content),
      // Only an explicit false switches a reminder off; 0, "" or a missing flag leave it on.
      enabled: alarm.enabled !== false,
      repeat: asText(alarm.repeat) || 'daily',
    };
  });
}
