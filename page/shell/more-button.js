// "显示更多" below a list drawn a page at a time, with how many of how many are shown. `attribute`
// is what the list's click listener finds it by.
const MORE_LABEL = '显示更多';

export function moreButtonHtml(attribute, shown, total) {
  return (
    `<button type="button" class="btn small more-rows" ${attribute}>${MORE_LABEL}` +
    `<span class="more-rows-count">（${shown} / ${total}）</span></button>`
  );
}
