// Reads the PNG screenshots WebDriver returns into plain RGBA pixels, and measures them, so the
// tests look at what the window really drew without an image library.
import { inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 }; // grey, RGB, grey+alpha, RGBA

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

/**
 * Decodes an 8-bit, non-interlaced PNG (what screenshots are) into {width, height, data} with
 * data RGBA, four bytes a pixel. Anything else throws, naming what it met.
 */
export function decodePng(bytes) {
  const png = Buffer.from(bytes);
  if (!png.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  let width = 0;
  let height = 0;
  let colourType = -1;
  const idat = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8];
      colourType = body[9];
      if (depth !== 8 || !(colourType in CHANNELS) || body[12] !== 0) {
        throw new Error(`unsupported PNG: bit depth ${depth}, colour type ${colourType}, interlace ${body[12]}`);
      }
    } else if (type === 'IDAT') {
      idat.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = CHANNELS[colourType];
  const stride = width * channels;
  const raw = inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; x += 1) {
      const left = x >= channels ? out[x - channels] : 0;
      const upLeft = x >= channels ? up[x - channels] : 0;
      const predictor = [0, left, up[x], (left + up[x]) >> 1, paeth(left, up[x], upLeft)][filter];
      if (predictor === undefined) throw new Error(`bad PNG row filter ${filter}`);
      out[x] = (line[x] + predictor) & 0xff;
    }
  }
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i += 1) {
    const p = rows.subarray(i * channels, (i + 1) * channels);
    const [r, g, b] = channels >= 3 ? [p[0], p[1], p[2]] : [p[0], p[0], p[0]];
    const a = channels === 4 ? p[3] : channels === 2 ? p[1] : 255;
    data.set([r, g, b, a], i * 4);
  }
  return { width, height, data };
}

/** The part of `image` inside the rectangle (clipped to the image). */
export function crop(image, { x, y, width, height }) {
  const left = Math.max(0, Math.floor(x));
  const top = Math.max(0, Math.floor(y));
  const right = Math.min(image.width, Math.ceil(x + width));
  const bottom = Math.min(image.height, Math.ceil(y + height));
  const w = Math.max(0, right - left);
  const h = Math.max(0, bottom - top);
  const data = Buffer.alloc(w * h * 4);
  for (let row = 0; row < h; row += 1) {
    const from = ((top + row) * image.width + left) * 4;
    image.data.copy(data, row * w * 4, from, from + w * 4);
  }
  return { width: w, height: h, data };
}

function hsv(r, g, b) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const delta = max - min;
  let hue = 0;
  if (delta > 0) {
    if (max === r) hue = ((g - b) / delta + 6) % 6;
    else if (max === g) hue = (b - r) / delta + 2;
    else hue = (r - g) / delta + 4;
  }
  return { hue: hue * 60, saturation: max === 0 ? 0 : delta / max, value: max / 255 };
}

/**
 * How colourful `image` is: the share of clearly coloured pixels and the hue sectors (of twelve,
 * 30° each) that hold at least `minShare` of the pixels. Grey, black and white count as uncoloured.
 */
export function colourfulness(image, { minShare = 0.01 } = {}) {
  const pixels = image.width * image.height;
  const sectors = new Array(12).fill(0);
  let coloured = 0;
  for (let i = 0; i < pixels; i += 1) {
    const { hue, saturation, value } = hsv(image.data[i * 4], image.data[i * 4 + 1], image.data[i * 4 + 2]);
    if (saturation < 0.45 || value < 0.3) continue;
    coloured += 1;
    sectors[Math.floor(hue / 30) % 12] += 1;
  }
  return {
    colouredShare: coloured / pixels,
    hueSectors: sectors.filter((n) => n >= pixels * minShare).length,
  };
}

/** Pixels clearly darker than the white background (the ink of black text). */
export function inkPixels(image) {
  let ink = 0;
  for (let i = 0; i < image.width * image.height; i += 1) {
    const lightness = (image.data[i * 4] + image.data[i * 4 + 1] + image.data[i * 4 + 2]) / 3;
    if (lightness < 128) ink += 1;
  }
  return ink;
}
