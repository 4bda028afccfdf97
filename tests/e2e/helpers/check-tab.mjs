// The check tab's first task box, ticked through the page's own click handling: the smallest
// change a user makes, used by the tests that end the app in various ways right after one.
import { evaluate } from './app.mjs';
import { waitFor } from './session.mjs';

export const CHECK_KEY = 'qingribu_taskcheck_v1';

export async function openCheckTab(driver) {
  await evaluate(driver, () => document.querySelector('.nav-btn[data-tab="check"]').click());
  await waitFor(async () => evaluate(driver, () => Boolean(document.querySelector('input[data-task]'))), {
    what: 'a task box on the check tab',
  });
}

// Ticks (or unticks) the first task and gives back the task's id, today's date and the new state.
export function toggleFirstTask(driver) {
  return evaluate(
    driver,
    (key) => {
      const box = document.querySelector('input[data-task]');
      box.click();
      const stored = JSON.parse(localStorage.getItem(key) || '{}');
      const day = Object.keys(stored).sort().pop();
      return { task: box.getAttribute('data-task'), day, checked: box.checked };
    },
    CHECK_KEY,
  );
}

// The stored state of that task on that day (undefined when it has none).
export async function storedTick(driver, { day, task }) {
  const stored = await evaluate(driver, (key) => JSON.parse(localStorage.getItem(key) || '{}'), CHECK_KEY);
  return stored?.[day]?.[task];
}
