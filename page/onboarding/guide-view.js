// Shows and hides the welcome guide and its steps. The step shown is the guide's only state.
import { asText } from '../foundation/record-values.js';
import { focusInto, holdFocus, releaseFocus } from '../shell/modal-focus.js';
import { GUIDE_FIELD_IDS, guideDotState } from './guide-steps.js';

let currentStep = 1;

function overlay() {
  return document.getElementById('guideOverlay');
}

export function guideStep() {
  return currentStep;
}

export function showGuideStep(step) {
  currentStep = step;
  const guide = overlay();
  if (!guide) return;
  for (const element of guide.querySelectorAll('.guide-step')) {
    element.classList.toggle('active', Number(element.dataset.step) === step);
  }
  for (const dot of guide.querySelectorAll('.guide-dots .dot')) {
    const state = guideDotState(Number(dot.dataset.dot), step);
    dot.classList.toggle('active', state.active);
    dot.classList.toggle('done', state.done);
  }
  // A step taller than a low window starts at its top, not where the last step was scrolled to.
  guide.scrollTop = 0;
  // The button that was pressed is hidden with its step: focus goes on to the new step.
  if (guide.classList.contains('show')) focusInto(guide.querySelector('.guide-step.active') ?? guide);
}

// `profile` fills the fields (a guide opened again starts from what is stored); `keepOffered`
// shows the card that keeps the current plan, chosen already, so finishing replaces nothing.
export function openGuide({ profile = null, keepOffered = false } = {}) {
  const guide = overlay();
  for (const [field, id] of GUIDE_FIELD_IDS) {
    const input = document.getElementById(id);
    if (input) input.value = asText(profile?.[field]);
  }
  const keep = guide?.querySelector('.demo-card[data-demo="keep"]');
  if (keep) keep.hidden = !keepOffered;
  for (const card of guide?.querySelectorAll('.demo-card') ?? []) markDemoCard(card, keepOffered && card === keep);
  showGuideStep(1);
  guide?.classList.add('show');
  holdFocus(guide, guide?.querySelector('.guide-step.active [data-guide-next]'));
}

export function hideGuide() {
  const guide = overlay();
  guide?.classList.remove('show');
  releaseFocus(guide);
}

function markDemoCard(card, selected) {
  card.classList.toggle('selected', selected);
  card.setAttribute('aria-pressed', String(selected));
}

export function chooseDemoCard(card) {
  for (const other of overlay()?.querySelectorAll('.demo-card') ?? []) markDemoCard(other, false);
  markDemoCard(card, true);
}

// The chosen card's plan, or null when none is chosen.
export function selectedDemo() {
  return overlay()?.querySelector('.demo-card.selected')?.dataset.demo ?? null;
}
