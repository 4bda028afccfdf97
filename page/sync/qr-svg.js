// A QR code as SVG mark-up, drawn here from the text (nothing is fetched): one path of unit
// squares, a quiet zone of four modules, scaled by the page's style.
import qrcode from 'qrcode-generator';
import { escapeHtml } from '../foundation/escape.js';

const QUIET = 4;

// label: the image's text alternative.
export function qrSvg(text, label) {
  const qr = qrcode(0, 'M');
  qr.addData(text);
  qr.make();
  const count = qr.getModuleCount();
  let path = '';
  for (let row = 0; row < count; row += 1) {
    for (let col = 0; col < count; col += 1) if (qr.isDark(row, col)) path += `M${col + QUIET} ${row + QUIET}h1v1h-1z`;
  }
  const size = count + QUIET * 2;
  return `<svg class="sync-qr" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" role="img" aria-label="${escapeHtml(label)}" shape-rendering="crispEdges"><rect width="${size}" height="${size}" fill="#fff"/><path d="${path}" fill="#000"/></svg>`;
}
