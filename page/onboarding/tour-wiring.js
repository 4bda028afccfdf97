// The tour panel's two buttons, the profile card's "功能引导", and a refit when the window
// changes size during the tour.
import { endTour, isTourRunning, nextTourStop, refitTour, startTour } from './tour.js';

export function wireTour() {
  document.getElementById('tourOverlay')?.addEventListener('click', (event) => {
    const button = event.target?.closest?.('#tourNext, #tourSkip');
    if (button?.id === 'tourNext') nextTourStop();
    else if (button?.id === 'tourSkip') endTour();
  });
  document.getElementById('tourBtn')?.addEventListener('click', () => startTour());
  // Escape leaves the tour as its skip button does.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && isTourRunning()) endTour();
  });
  window.addEventListener('resize', refitTour);
}
