// The web edition under its content-security policy, sent by the server from the edition's own
// headers file and written into the document: a walk through the guide, every view, every picker,
// the tour, printing, export and import raises no policy violation and no page error.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { CONTENT_SECURITY_POLICY } from '../../build/web-headers.mjs';
import { buildEdition, screenshotPath, startWebSession, untilWorkerControls } from './helpers/web-session.mjs';

// Every violation the document reports, as "directive blocked-address".
function recordViolations() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.__violations.push(`${event.effectiveDirective} ${event.blockedURI}`);
  });
}

let session;
let server;
before(async () => {
  session = await startWebSession();
  server = await session.serve((await buildEdition('policy')).out);
});
after(() => session?.close());

// Clicks "next" through every stop of the tour once it shows; returns the number of stops.
async function walkTour(page) {
  await page.waitForSelector('#tourOverlay.show');
  let stops = 0;
  while (stops < 30 && (await page.isVisible('#tourOverlay.show'))) {
    stops += 1;
    await page.click('#tourNext');
  }
  await page.waitForSelector('#tourMask', { state: 'hidden' });
  return stops;
}

const violations = (page) => page.evaluate(() => window.__violations);

test('the policy holds: eval and a foreign script are refused, and each refusal is seen', async () => {
  const page = await session.open(server, { init: recordViolations });
  const response = await page.reload();
  assert.equal(response.headers()['content-security-policy'], CONTENT_SECURITY_POLICY);
  // Served from the worker's cache on this second start, the document still carries the policy.
  assert.equal(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content.includes("script-src 'self'")), true);
  // Code given as text runs later, in the page's own turn (the test's own evaluation is exempt).
  const refused = await page.evaluate(async () => {
    setTimeout('window.__fromText = true', 0);
    const image = document.createElement('div');
    image.innerHTML = '<img src="data:," onload="window.__inline = true">';
    document.body.append(image);
    const script = document.createElement('script');
    script.src = 'http://127.0.0.2:9/foreign.js';
    const loaded = await new Promise((resolve) => {
      script.onload = () => resolve(true);
      script.onerror = () => resolve(false);
      document.head.append(script);
    });
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { fromText: window.__fromText === true, inline: window.__inline === true, loaded };
  });
  assert.deepEqual(refused, { fromText: false, inline: false, loaded: false });
  const seen = await violations(page);
  assert.ok(seen.some((v) => v === 'script-src eval'), seen.join('\n'));
  assert.ok(seen.some((v) => v === 'script-src-attr inline'), seen.join('\n'));
  assert.ok(seen.some((v) => v.startsWith('script-src-elem http://127.0.0.2')), seen.join('\n'));
});

test('guide, every view, the pickers, the tour, printing, export and import run with no violation', async () => {
  const page = await session.open(server, { init: recordViolations });
  await untilWorkerControls(page);
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    dialog.accept();
  });

  // The welcome guide of a first start, with the sample plan.
  await page.waitForSelector('#guideOverlay.show');
  await page.click('[data-step="1"] [data-guide-next]');
  await page.fill('#guideName', '小明');
  await page.click('[data-step="2"] [data-guide-next]');
  await page.click('[data-demo="sample"]');
  await page.click('[data-guide-finish-demo]');
  await page.click('[data-guide-finish]');
  // Finishing the guide starts the tour: every stop.
  assert.ok((await walkTour(page)) > 3);

  for (const theme of ['cool', 'hi', 'warm']) await page.click(`.theme-btn[data-theme="${theme}"]`);

  await page.click('.nav-btn[data-tab="check"]');
  await page.locator('#taskList input[type="checkbox"]').first().check();

  await page.click('.nav-btn[data-tab="timer"]');
  await page.click('#timerStart');
  await page.click('#timerPause');
  await page.click('#timerReset');

  await page.click('.nav-btn[data-tab="read"]');
  await page.selectOption('#readBook', 'book1');
  await page.fill('#readAmount', '12');
  await page.click('#readForm button[type="submit"]');
  const [csv] = await Promise.all([page.waitForEvent('download'), page.click('#exportReadLog')]);
  assert.match(csv.suggestedFilename(), /\.csv$/);

  await page.click('.nav-btn[data-tab="settings"]');
  await page.waitForSelector('#setSchedule .sched-row');
  const pickers = [
    ['#setSchedule .icon-pick', '#iconFloat'],
    ['#setSchedule .day-pick-btn', '#dayFloat'],
    ['#setSchedule .s-time', '#timePickFloat'],
    ['#setAlarms .alarm-time', '#alarmTimeFloat'],
    ['#setAlarms .alarm-repeat-btn', '#alarmRepeatFloat'],
  ];
  for (const [button, panel] of pickers) {
    // Icon and day pickers open when a mouse enters their button, the time fields on a click.
    await page.locator(button).first().hover();
    if (!(await page.isVisible(panel))) await page.locator(button).first().click();
    assert.equal(await page.isVisible(panel), true, panel);
    await page.screenshot({ path: screenshotPath(`web-policy-${panel.slice(1)}`) });
    await page.mouse.click(600, 12); // a click on the header closes it
    await page.waitForSelector(panel, { state: 'hidden' }); // (one that a hover opened closes soon after)
  }

  // The tour again from its button, and the guide again, skipped.
  await page.click('#tourBtn');
  assert.ok((await walkTour(page)) > 3);
  await page.click('#reGuideBtn');
  await page.click('[data-guide-skip]');
  // Leaving the guide starts the tour; this time it is skipped.
  await page.waitForSelector('#tourOverlay.show');
  await page.click('#tourSkip');
  await page.waitForSelector('#tourMask', { state: 'hidden' });

  // The printed sheet is built and shown in print media; the print dialog itself is the browser's
  // and would hold a headless page, so it is left out.
  await page.evaluate(() => { window.print = () => { window.__printed = true; }; });
  await page.click('#printModuleBtn');
  await page.emulateMedia({ media: 'print' });
  assert.equal(await page.evaluate(() => window.__printed), true);
  // The sheet's logo comes from the worker's cache and may still be on its way: it loads, and is
  // not refused.
  await page.waitForFunction(() => document.querySelector('#printModuleArea img')?.complete === true);
  assert.equal(await page.evaluate(() => document.querySelector('#printModuleArea img').naturalWidth > 0), true);
  await page.emulateMedia({ media: 'screen' });
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  const [backup] = await Promise.all([page.waitForEvent('download'), page.click('#exportSettings')]);
  const backupFile = await backup.path();
  assert.ok(JSON.parse(readFileSync(backupFile, 'utf8')));
  await page.setInputFiles('#importFile', backupFile);
  for (let i = 0; i < 50 && dialogs.length === 0; i += 1) await page.waitForTimeout(100);
  assert.equal(dialogs.length, 1, dialogs.join('\n'));
  assert.equal(dialogs[0], "导入成功，设置与记录已更新 ✅");

  for (const tab of ['today', 'check', 'timer', 'read', 'settings']) await page.click(`.nav-btn[data-tab="${tab}"]`);
  assert.deepEqual(await violations(page), []);
  assert.deepEqual(page.errors, []);
});
