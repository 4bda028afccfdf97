// The "桌面" card against the real document: drawn only under the desktop host, its switches as the
// host answers, a switch the host cannot store springing back with the reason, the quit button,
// and nothing ever written to local storage. The host's end of the bridge is a fake (the real one
// is a C++ process; tests/e2e/background-mode.test.mjs drives it).
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installDom } from './helpers/dom-env.js';
import { wireDesktopCard } from '../../page/desktop/desktop-card-wiring.js';
import { desktopCardHtml } from '../../page/desktop/desktop-card.js';
import { chooseEdition } from '../../page/editions/choose-edition.js';

// Fake host bridge: keeps the switches, records the commands, fails a switch when told to.
function fakeHost({ failing = new Map(), readFails = false } = {}) {
  const switches = { keepRunningAfterClose: false, startAtLogin: false };
  const calls = [];
  const invoke = async (cmd, args) => {
    calls.push([cmd, args]);
    if (cmd === 'plugin:desktop|switches') {
      if (readFails) throw 'plugin:desktop|switches: cannot read';
      return { ...switches };
    }
    if (cmd === 'plugin:desktop|set_switch') {
      if (failing.has(args.name)) throw failing.get(args.name);
      switches[args.name] = args.on;
      return { ...switches };
    }
    if (cmd === 'plugin:desktop|quit') return null;
    throw `Command ${cmd} not allowed by ACL`;
  };
  return { switches, calls, bridge: { invoke } };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const card = () => document.getElementById('desktopCard');
const input = (name) => card().querySelector(`[data-desktop-switch="${name}"]`);

function flip(name) {
  const box = input(name);
  box.checked = !box.checked;
  box.dispatchEvent(new window.Event('change', { bubbles: true }));
}

let writes;
beforeEach(() => {
  installDom();
  writes = [];
  const proto = Object.getPrototypeOf(localStorage);
  const setItem = proto.setItem;
  proto.setItem = function (key, value) {
    writes.push(key);
    return setItem.call(this, key, value);
  };
  writes.restore = () => {
    proto.setItem = setItem;
  };
});
afterEach(() => {
  writes.restore();
  delete globalThis.qingribuBridge;
});

test('outside the desktop host the card stays hidden and empty', async () => {
  await wireDesktopCard(document, chooseEdition().desktopCard);
  assert.equal(card().hidden, true);
  assert.equal(card().innerHTML, '');
});

test('under the desktop host: the switches as the host holds them, each change stored by the host alone', async () => {
  const host = fakeHost();
  host.switches.startAtLogin = true;
  globalThis.qingribuBridge = host.bridge;
  await wireDesktopCard(document, chooseEdition().desktopCard);
  assert.equal(card().hidden, false);
  assert.match(card().textContent, /桌面/);
  assert.deepEqual([input('keepRunningAfterClose').checked, input('startAtLogin').checked], [false, true]);

  const steps = [
    ['keepRunningAfterClose', { keepRunningAfterClose: true, startAtLogin: true }],
    ['startAtLogin', { keepRunningAfterClose: true, startAtLogin: false }],
    ['keepRunningAfterClose', { keepRunningAfterClose: false, startAtLogin: false }],
  ];
  for (const [name, expected] of steps) {
    flip(name);
    await settle();
    assert.deepEqual(host.switches, expected, name);
    assert.deepEqual(
      { keepRunningAfterClose: input('keepRunningAfterClose').checked, startAtLogin: input('startAtLogin').checked },
      expected,
      `${name}: the card shows what the host holds`,
    );
  }
  assert.deepEqual(host.calls.slice(1).map(([cmd, args]) => [cmd, args.name, args.on]), [
    ['plugin:desktop|set_switch', 'keepRunningAfterClose', true],
    ['plugin:desktop|set_switch', 'startAtLogin', false],
    ['plugin:desktop|set_switch', 'keepRunningAfterClose', false],
  ]);
  assert.deepEqual([...writes], [], 'nothing written to local storage');
});

test('a switch the host cannot store springs back, with the reason shown as text', async () => {
  const why = 'plugin:desktop|set_switch: cannot write /x/<b>autostart</b>: Read-only file system';
  const host = fakeHost({ failing: new Map([['startAtLogin', why]]) });
  globalThis.qingribuBridge = host.bridge;
  await wireDesktopCard(document, chooseEdition().desktopCard);
  flip('startAtLogin');
  assert.equal(input('startAtLogin').disabled, true, 'no second change while the host stores');
  await settle();
  assert.equal(input('startAtLogin').checked, false);
  assert.equal(input('startAtLogin').disabled, false);
  assert.equal(document.getElementById('desktopStatus').textContent, `未能保存：${why}`);
  assert.equal(card().querySelector('b'), null, 'the host text is not mark-up');
  assert.deepEqual(host.switches, { keepRunningAfterClose: false, startAtLogin: false });
});

test('a host that cannot tell its switches leaves them disabled, with the reason', async () => {
  globalThis.qingribuBridge = fakeHost({ readFails: true }).bridge;
  await wireDesktopCard(document, chooseEdition().desktopCard);
  assert.equal(input('keepRunningAfterClose').disabled, true);
  assert.equal(input('startAtLogin').disabled, true);
  assert.match(document.getElementById('desktopStatus').textContent, /^无法读取：.*cannot read/);
});

test('the quit button asks the host to quit, once', async () => {
  const host = fakeHost();
  globalThis.qingribuBridge = host.bridge;
  await wireDesktopCard(document, chooseEdition().desktopCard);
  document.getElementById('quitApp').click();
  assert.equal(document.getElementById('quitApp').disabled, true);
  document.getElementById('quitApp').click();
  await settle();
  assert.deepEqual(host.calls.map(([cmd]) => cmd), ['plugin:desktop|switches', 'plugin:desktop|quit']);
});

test('the renderer draws both switches off and disabled before the host has answered', () => {
  const dom = installDom({ html: desktopCardHtml() });
  const boxes = [...dom.window.document.querySelectorAll('[data-desktop-switch]')];
  assert.deepEqual(boxes.map((b) => [b.dataset.desktopSwitch, b.checked, b.disabled]), [
    ['keepRunningAfterClose', false, true],
    ['startAtLogin', false, true],
  ]);
});
