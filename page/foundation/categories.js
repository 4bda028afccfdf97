// The four schedule categories, in the order of the header badges, the share bar and its legend.
import { deepFreeze } from './deep-freeze.js';

export const categories = deepFreeze([
  { id: '学习', color: '#2563eb', label: '学习' },
  { id: '运动', color: '#059669', label: '运动' },
  { id: '娱乐', color: '#06b6d4', label: '娱乐' },
  { id: '休息', color: '#7c3aed', label: '休息' },
]);

// Colour of any category id outside the table, the empty one included.
export const UNKNOWN_CATEGORY_COLOR = '#94a3b8';
