// The update check's request and the reading of its answer. Pure: no network, no page.
import { asText } from '../foundation/record-values.js';

const PRODUCT_ID = 'qingribu';
// What the card shows of a changelog: release notes, not a book.
const MAX_CHANGELOG_CHARS = 2000;

function shortened(text, max) {
  const chars = Array.from(text);
  return chars.length <= max ? text : chars.slice(0, max).join('') + '…';
}

// The request body: compact JSON with the members in this order.
export function updateRequestBody(platform, currentVersion) {
  return JSON.stringify({ product: PRODUCT_ID, platform, currentVersion });
}

// A download link is offered only for web addresses; anything else (a script address, a file, a
// relative path) would run or open inside the app instead of in the browser.
function isWebAddress(text) {
  try {
    const { protocol } = new URL(text);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

// The answer's body text → what to show. Throws when the body is not JSON. The HTTP status is not
// looked at: an error object counts as up to date like any answer without `hasUpdate`.
//   { state: 'has-update', version, changelog, downloadUrl } — downloadUrl empty when not a web address
//   { state: 'latest', version } — the version that was sent
export function readUpdateAnswer(bodyText, sentVersion) {
  const answer = JSON.parse(bodyText);
  if (answer !== null && typeof answer === 'object' && answer.hasUpdate) {
    const downloadUrl = asText(answer.downloadUrl);
    return {
      state: 'has-update',
      version: asText(answer.version),
      changelog: shortened(asText(answer.changelog), MAX_CHANGELOG_CHARS),
      downloadUrl: isWebAddress(downloadUrl) ? downloadUrl : '',
    };
  }
  return { state: 'latest', version: sentVersion };
}
