// The tour's eight stops over the settings page and what the panel shows at each. Pure.
// Each stop points at the settings heading whose data-tour-title is its anchor.
const TOUR_STOPS = Object.freeze([
  { anchor: '档案', emoji: '\u{1F64B}' },
  { anchor: '作息', emoji: '\u{1F5D3}\uFE0F' },
  { anchor: '任务', emoji: '\u{1F4DD}' },
  { anchor: '闹钟', emoji: '\u23F0' },
  { anchor: '里程碑', emoji: '\u{1F3C1}' },
  { anchor: '阅读', emoji: '\u{1F4D6}' },
  { anchor: '打印', emoji: '\u{1F5A8}\uFE0F' },
  { anchor: '数据', emoji: '\u{1F4BE}' },
].map(Object.freeze));

const LAST_STOP = TOUR_STOPS.length - 1;

export function isLastStop(index) {
  return index >= LAST_STOP;
}

// The panel at stop `index` (from 0), with the title and text of the text table's tour list.
export function tourStopView(index, tourTexts) {
  const stop = TOUR_STOPS[index];
  const words = tourTexts?.[index] ?? {};
  return {
    selector: `h3[data-tour-title="${stop.anchor}"]`,
    emoji: stop.emoji,
    title: words.title ?? '',
    // Mark-up: the texts of the text table may carry inline emphasis.
    text: words.text ?? '',
    dots: TOUR_STOPS.map((_, dot) => {
      const state = dot === index ? ' active' : dot < index ? ' done' : '';
      return `<span class="tdot${state}"></span>`;
    }).join(''),
    nextLabel: isLastStop(index) ? '完成' : '下一步',
  };
}
