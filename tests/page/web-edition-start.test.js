// Which edition's start-up runs: in a plain browser the page registers its offline worker (after the
// page has loaded) and looks for a newer one; under the desktop host it registers none. The worker
// container is a recording stand-in: jsdom has none.
import { test, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';

let run = 0;

function workerContainer() {
  const calls = [];
  return {
    calls,
    register: async (address) => {
      calls.push(['register', address]);
      return { update: async () => { calls.push(['update']); } };
    },
  };
}

async function startPage({ desktop }) {
  installDom();
  localStorage.clear();
  localStorage.setItem('qingribu_profile_v1', JSON.stringify({ name: '小明' }));
  const container = workerContainer();
  Object.defineProperty(navigator, 'serviceWorker', { value: container, configurable: true });
  if (desktop) globalThis.qingribuBridge = {};
  mock.timers.enable({ apis: ['setInterval', 'setTimeout'] }); // the page's clocks would run forever
  run += 1;
  await import(`../../page/main.js?edition=${run}`);
  window.dispatchEvent(new window.Event('load'));
  await new Promise((resolve) => setImmediate(resolve));
  return container.calls;
}

afterEach(() => {
  delete globalThis.qingribuBridge;
  mock.timers.reset();
});

test('a plain browser registers the worker beside the document and asks it to look for a new build', async () => {
  assert.deepEqual(await startPage({ desktop: false }), [['register', './sw.js'], ['update']]);
});

test('the desktop window registers no worker', async () => {
  assert.deepEqual(await startPage({ desktop: true }), []);
});
