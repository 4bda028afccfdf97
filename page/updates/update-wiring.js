// The update check behind the update card's button. The button is live once the version label
// has marked it `data-bound` (only under a host that can check, see version-label.js).
import { updateCheckUrl } from '../foundation/build-settings.js';
import { readCappedBody } from '../foundation/capped-body.js';
import { readUpdateAnswer, updateRequestBody } from './update-check.js';
import { showCheckFailed, showChecking, showUpdateOutcome } from './update-view.js';
import { versionSource } from './version-source.js';

const CHECK_LABEL = '检查更新';
const CHECKING_LABEL = '检查中…';
// A service that never answers must not leave the button disabled for good.
const UPDATE_CHECK_TIMEOUT_MS = 15000;
// A real answer is a few hundred bytes; a larger one is refused before it can freeze the page.
const MAX_ANSWER_BYTES = 64 * 1024;

const wired = new WeakSet();

function setButton(busy) {
  const button = document.getElementById('checkUpdateBtn');
  if (!button) return;
  button.disabled = busy;
  button.textContent = busy ? CHECKING_LABEL : CHECK_LABEL;
}

async function askService(endpoint, signal) {
  const { kind: platform, lookup } = versionSource();
  const version = await new Promise((resolve) => lookup(resolve));
  const response = await fetch(endpoint, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: updateRequestBody(platform, version),
    signal,
  });
  return readUpdateAnswer(await cappedBodyText(response, MAX_ANSWER_BYTES), version);
}

// The body as text, given up (throwing) as soon as it passes `cap` bytes.
async function cappedBodyText(response, cap) {
  const bytes = await readCappedBody(response, cap);
  if (!bytes) throw new Error('update answer too large');
  return new TextDecoder().decode(bytes);
}

// One check: the button disabled meanwhile, the outcome shown, and the button usable again after
// an answer, a failure, or `timeoutMs` without either. Resolves when the outcome is shown.
export async function checkForUpdate({ endpoint = updateCheckUrl(), timeoutMs = UPDATE_CHECK_TIMEOUT_MS } = {}) {
  setButton(true);
  showChecking();
  const abort = new AbortController();
  let timer;
  const timedOut = new Promise((_, reject) => {
    timer = setTimeout(() => {
      abort.abort();
      reject(new Error('update check timed out'));
    }, timeoutMs);
  });
  try {
    const outcome = await Promise.race([askService(endpoint, abort.signal), timedOut]);
    setButton(false);
    showUpdateOutcome(outcome);
  } catch {
    setButton(false);
    showCheckFailed();
  } finally {
    clearTimeout(timer);
  }
}

function onClick(event) {
  const button = event.target?.closest?.('#checkUpdateBtn');
  if (!button || button.dataset.bound !== '1' || button.disabled) return;
  checkForUpdate();
}

export function wireUpdateCheck(doc = document) {
  if (wired.has(doc)) return;
  wired.add(doc);
  doc.addEventListener('click', onClick);
}
