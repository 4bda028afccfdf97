// The header subtitle: the profile in one line (the settings draft's while one exists).
import { renderCategoryBadges } from './category-badges.js';
import { ageInYears } from '../foundation/dates.js';
import { escapeHtml } from '../foundation/escape.js';
import { asText, isRecord } from '../foundation/record-values.js';
import { shownRecords } from '../records/draft.js';

// "小明 · 男 · 8岁 · 始于2026.08.01 · 三年级", or empty text when there is no name.
export function subtitleText(profile) {
  if (!isRecord(profile)) return '';
  const name = asText(profile.name);
  if (name === '') return '';
  const parts = [name];
  const gender = asText(profile.gender);
  if (gender !== '') parts.push(gender);
  const age = ageInYears(asText(profile.birthday));
  if (age !== '') parts.push(age + '岁');
  const startDate = asText(profile.startDate);
  if (startDate !== '') parts.push('始于' + startDate.replaceAll('-', '.'));
  const stage = asText(profile.stage);
  if (stage !== '') parts.push(stage);
  return parts.join(' · ');
}

export function renderSubtitle() {
  const element = document.getElementById('subTitle');
  if (!element) return;
  const profile = shownRecords().profile;
  const text = subtitleText(profile);
  element.title = text;
  if (text === '') {
    element.textContent = '';
    return;
  }
  // The name has a box of its own, so a long one is cut short and the rest of the line stays in view.
  const name = asText(profile.name);
  element.innerHTML =
    `<span class="sub-ic">👤</span><span class="sub-name">${escapeHtml(name)}</span>` +
    escapeHtml(text.slice(name.length));
  renderCategoryBadges();
}
