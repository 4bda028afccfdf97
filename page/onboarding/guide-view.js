// Shows and hides the welcome guide and its steps. The step shown is the guide's only state.
import { asText } from '../foundation/record-values.js';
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
  for (const card of guide?.querySelectorAll('.demo-card') ?? []) card.classList.toggle('selected', keepOffered && card === keep);
  showGuideStep(1);
  guide?.classList.add('show');
}

export function hideGuide() {
  overlay()?.classList.remove('show');
}

export function chooseDemoCard(card) {
  for (const other of overlay()?.querySelectorAll('.demo-card') ?? []) other.classList.remove('selected');
  card.classList.add('selected');
}

// The chosen card's plan, or null when none is chosen.
export function selectedDemo() {
  return overlay()?.querySelector('.demo-card.selected')?.dataset.demo ?? null;
}
