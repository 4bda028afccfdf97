// The four schedule categories, in the order of the header badges, the share bar and its legend.
import { deepFreeze } from './deep-freeze.js';

export const categories = deepFreeze([
  { id: '学习', color: '#1d4ed8', label: '学习' },
  { id: '运动', color: '#065f46', label: '运动' },
  { id: '娱乐', color: '#155e75', label: '娱乐' },
  { id: '休息', color: '#6d28d9', label: '休息' },
]);

// Colour of any category id outside the table, the empty one included.
export const UNKNOWN_CATEGORY_COLOR = '#94a3b8';
