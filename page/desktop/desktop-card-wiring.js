// The "桌面" card under the desktop host only: drawn once the host has told its switches, redrawn
// after each change with what the host then holds. A switch the host could not store springs
// back, with the host's reason shown. One listener per concern on the document. The host's calls
// (desktop-host.js) are the desktop edition's to hand in; other editions hand in none.
import { desktopCardHtml } from './desktop-card.js';

const wired = new WeakSet();
const reason = (error) => String(error?.message ?? error);

function draw(doc, state) {
  const card = doc.getElementById('desktopCard');
  if (!card) return;
  card.innerHTML = desktopCardHtml(state);
  card.hidden = false;
}

async function change(doc, host, input, state) {
  const { desktopSwitch: name } = input.dataset;
  draw(doc, { ...state.current, busy: true, message: '' });
  try {
    state.current = { switches: await host.setSwitch(name, input.checked), message: '' };
  } catch (error) {
    state.current = { ...state.current, message: `未能保存：${reason(error)}` };
  }
  draw(doc, state.current);
}

async function quit(doc, host, state) {
  draw(doc, { ...state.current, busy: true, message: '正在退出…' });
  try {
    await host.quitApp();
  } catch (error) {
    state.current = { ...state.current, message: `未能退出：${reason(error)}` };
    draw(doc, state.current);
  }
}

/** Resolves once the card is drawn (at once without a host's calls, where it stays hidden). */
export async function wireDesktopCard(doc = document, host = null) {
  if (wired.has(doc) || !host) return;
  wired.add(doc);
  const state = { current: { switches: null, message: '' } };
  doc.addEventListener('change', (event) => {
    const input = event.target?.closest?.('#desktopCard [data-desktop-switch]');
    if (input) change(doc, host, input, state);
  });
  doc.addEventListener('click', (event) => {
    if (event.target?.closest?.('#desktopCard #quitApp')) quit(doc, host, state);
  });
  try {
    state.current = { switches: await host.readSwitches(), message: '' };
  } catch (error) {
    state.current = { switches: null, message: `无法读取：${reason(error)}` };
  }
  draw(doc, state.current);
}
