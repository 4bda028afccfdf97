// The grid of a choice picker: one button per choice, the current one marked, each naming itself
// under its emoji too (a finger gets no tooltip). `dataAttr` carries the chosen value.
export function choiceGridHtml(choices, current, optionClass, dataAttr) {
  const options = choices
    .map(
      ({ value, emoji, label }) =>
        `<button type="button" class="icon-opt ${optionClass}${value === current ? ' sel' : ''}" ${dataAttr}="${value}" title="${label}"><span class="ie">${emoji}</span>${label}</button>`,
    )
    .join('');
  return `<div class="icon-grid">${options}</div>`;
}
