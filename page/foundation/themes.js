// The three colour themes and how a theme maps onto the root element's custom properties. Each
// gradient (the header's, under white text) is dark enough at both ends for 4.5:1.
import { deepFreeze } from './deep-freeze.js';

export const themes = deepFreeze([
  {
    id: 'warm', label: '温暖', bg: '#fff7ed', card: '#fff', text: '#5a3e1b', accent: '#f59e0b',
    accent2: '#fbbf24', grad: '#b45309,#92400e', grad2: 'rgba(245,158,11,.35)', accentBg: '#fef3c7',
    accentDeep: '#b45309', border: '#f3e8d0', muted: '#7a6440', hover: '#fffbf5', catPlay: '#f59e0b',
    onAccent: '#3b2506',
  },
  {
    id: 'cool', label: '凉爽', bg: '#f0f9ff', card: '#e0f2fe', text: '#0c4a6e', accent: '#0369a1',
    accent2: '#38bdf8', grad: '#0369a1,#4338ca', grad2: 'rgba(14,165,233,.35)', accentBg: '#dbeafe',
    accentDeep: '#075985', border: '#bae6fd', muted: '#475569', hover: '#e8f6ff', catPlay: '#0e7490',
    onAccent: '#ffffff',
  },
  {
    id: 'hi', label: '高亮', bg: '#ffffff', card: '#ffffff', text: '#000000', accent: '#facc15',
    accent2: '#facc15', grad: '#9a3412,#7c2d12', grad2: 'rgba(250,204,21,.4)', accentBg: '#fef9c3',
    accentDeep: '#92400e', border: '#e5e7eb', muted: '#4b5563', hover: '#f9fafb', catPlay: '#facc15',
    onAccent: '#000000',
    highContrast: true,
  },
]);

// Theme field → custom property, in the order they are set; null: every theme defines it.
const THEME_PROPERTY_MAP = deepFreeze([
  ['bg', '--bg', null],
  ['card', '--card-bg', null],
  ['text', '--text', null],
  ['accent', '--accent', null],
  ['grad', '--grad', null],
  ['grad2', '--grad2', 'rgba(0,0,0,.2)'],
  ['accent2', '--accent2', '#fbbf24'],
  ['accentBg', '--accent-bg', '#fef3c7'],
  ['accentDeep', '--accent-deep', '#b45309'],
  ['border', '--border', '#f3e8d0'],
  ['muted', '--muted', '#a08c66'],
  ['hover', '--hover', '#fffbf5'],
  ['catPlay', '--cat-play', '#f59e0b'],
  ['onAccent', '--on-accent', '#3b2506'],
]);

export function findTheme(id) {
  return themes.find((theme) => theme.id === id) ?? null;
}

// [custom property, value] pairs for a theme record, fallbacks filled in.
export function themeProperties(theme) {
  return THEME_PROPERTY_MAP.map(([field, property, fallback]) => [property, theme[field] ?? fallback]);
}
