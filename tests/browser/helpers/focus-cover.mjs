// Whether the focused control lies under one of the page's pinned bars. Shared by the Chromium
// check and the one in the real window.
// Runs in the page: the focused control and the pinned bars (not holding it) it is under, by how
// many px of its height; null once focus has left the panel.
export function coveredFocus(panelId) {
  const focused = document.activeElement;
  if (!document.getElementById(panelId).contains(focused)) return null;
  const rect = focused.getBoundingClientRect();
  const label = `${focused.localName}${focused.id ? '#' + focused.id : ''} ${JSON.stringify((focused.getAttribute('aria-label') || focused.textContent || focused.value || '').trim().slice(0, 16))}`;
  const covers = [];
  for (const bar of [document.getElementById('app-header'), document.getElementById('app-nav'), document.querySelector('.set-actions')]) {
    if (!bar || bar.contains(focused)) continue;
    const style = getComputedStyle(bar);
    if (!['fixed', 'sticky'].includes(style.position) || bar.getClientRects().length === 0) continue;
    const b = bar.getBoundingClientRect();
    const across = Math.min(rect.right, b.right) - Math.max(rect.left, b.left);
    const down = Math.min(rect.bottom, b.bottom) - Math.max(rect.top, b.top);
    if (across > 0.5 && down > 0.5) covers.push(`${bar.id || bar.className} by ${Math.round(down)} of ${Math.round(rect.height)} px`);
  }
  return { label, covers };
}

