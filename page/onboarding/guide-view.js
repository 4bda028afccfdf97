// Shows and hides the welcome guide and its steps. The step shown is the guide's only state.
import { guideDotState } from './guide-steps.js';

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

export function openGuide() {
  showGuideStep(1);
  overlay()?.classList.add('show');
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
