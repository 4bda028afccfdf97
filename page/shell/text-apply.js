// Puts the text table's texts into the document and the page's title and share tags.
import { escapeHtml } from '../foundation/escape.js';
import { getTextTable } from '../foundation/text-table.js';

function byId(id) {
  return document.getElementById(id);
}

function setText(element, text) {
  if (element) element.textContent = text ?? '';
}

function setMarkup(element, markup) {
  if (element) element.innerHTML = markup ?? '';
}

// Whether a sync space is set up on this device: the footer says where the records are kept.
let synced = false;

const footerText = (texts) => (synced ? texts.footerSynced : texts.footer);

export function showSyncedFooter(value) {
  synced = value;
  setText(document.querySelector('footer'), footerText(getTextTable()));
}

export function applyTextTable() {
  const texts = getTextTable();
  const logo = document.querySelector('.header-logo');
  if (logo) logo.src = texts.brand.logo;
  setText(document.querySelector('.header-title'), texts.brand.name);
  document.title = texts.brand.name;
  setText(byId('guideWelcomeTitle'), texts.brand.name);
  setText(byId('guideWelcomeSub'), texts.guide.welcomeSub);
  setText(document.querySelector('.guide-step[data-step="2"] .guide-sub'), texts.guide.step2Sub);
  setText(document.querySelector('.guide-step[data-step="3"] .guide-sub'), texts.guide.step3Sub);
  setText(byId('guideDoneSub'), texts.guide.doneSub);
  setText(document.querySelector('footer'), footerText(texts));
  setMarkup(byId('footerHtml'), texts.footerHtml);
  setText(byId('alarmHint'), texts.alarmHint);
  setMarkup(byId('rateHint'), texts.rateHint);
  setText(byId('settingsHint'), '⚙️ ' + texts.settingsHint);
  setMarkup(byId('pomodoroTip'), texts.pomodoro.map((tip) => `<li>${escapeHtml(tip)}</li>`).join(''));
  applySeoMeta(texts.seo);
  return texts;
}

// [attribute, its value, the text's field, a field to fall back on, or a fixed content]
const META_TAGS = [
  ['name', 'description', 'description'],
  ['name', 'keywords', 'keywords'],
  ['property', 'og:title', 'ogTitle', 'title'],
  ['property', 'og:description', 'ogDescription', 'description'],
  ['property', 'og:image', 'ogImage'],
  ['property', 'og:type', null, null, 'website'],
  ['name', 'twitter:card', null, null, 'summary_large_image'],
];

function metaTag(attribute, key) {
  for (const meta of document.head.querySelectorAll(`meta[${attribute}]`)) {
    if (meta.getAttribute(attribute) === key) return meta;
  }
  const meta = document.createElement('meta');
  meta.setAttribute(attribute, key);
  document.head.appendChild(meta);
  return meta;
}

export function applySeoMeta(seo) {
  if (!seo) return;
  if (seo.title) document.title = seo.title;
  for (const [attribute, key, field, fallbackField, fixed] of META_TAGS) {
    const content = fixed ?? (seo[field] || (fallbackField ? seo[fallbackField] : ''));
    if (content) metaTag(attribute, key).setAttribute('content', content);
  }
}
