// Driving the "同步" card in jsdom as the tests do: waiting for what it shows, typing into its
// fields, sending its forms and clicking its buttons.
import assert from 'node:assert/strict';

export const card = () => document.getElementById('syncCard');

export async function until(check, what) {
  for (let i = 0; i < 400; i += 1) {
    if (check()) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.fail(`waited for ${what}: ${card().textContent}`);
}

export function fill(values) {
  for (const [id, value] of Object.entries(values)) document.getElementById(id).value = value;
}

export const submit = (id = 'syncForm') => document.getElementById(id).dispatchEvent(new window.Event('submit', { bubbles: true, cancelable: true }));
export const click = (id) => document.getElementById(id).dispatchEvent(new window.MouseEvent('click', { bubbles: true }));
