// Web view facilities the page relies on, in the real window: downloads of in-memory files land
// in the Downloads folder without overwriting, and a frame from another origin cannot reach
// the host bridge.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { evaluate, launchApp } from './helpers/app.mjs';
import { setBlobLink, showFixture } from './helpers/page-fixtures.mjs';
import { downloadedFiles, emptyDownloads, openedLinks, readDownload, waitFor } from './helpers/session.mjs';

describe('web view facilities', () => {
  let app;
  before(async () => {
    await emptyDownloads();
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  test('a download keeps its name and a second one with that name gets " (1)"', async () => {
    await showFixture(
      app.driver,
      '<a id="jsonLink" download="x.json">json</a> <a id="csvLink" download="阅读记录_2026-08-01.csv">csv</a>',
    );
    const steps = [
      { link: 'jsonLink', text: '{"n":1,"s":"第一"}', expect: { 'x.json': '{"n":1,"s":"第一"}' } },
      { link: 'jsonLink', text: '{"n":2}', expect: { 'x.json': '{"n":1,"s":"第一"}', 'x (1).json': '{"n":2}' } },
      {
        link: 'csvLink',
        text: '\uFEFF日期,书名\n2026-08-01,"西游记"\n',
        expect: {
          'x.json': '{"n":1,"s":"第一"}',
          'x (1).json': '{"n":2}',
          '阅读记录_2026-08-01.csv': '\uFEFF日期,书名\n2026-08-01,"西游记"\n',
        },
      },
    ];
    for (const step of steps) {
      await setBlobLink(app.driver, step.link, step.text);
      await app.driver.findElement(By.id(step.link)).click();
      const names = Object.keys(step.expect).sort();
      await waitFor(
        async () => {
          const files = await downloadedFiles();
          if (JSON.stringify(files) !== JSON.stringify(names)) return false;
          for (const name of names) if ((await readDownload(name)) !== step.expect[name]) return false;
          return true;
        },
        { what: `Downloads to hold exactly ${names.join(', ')} with their contents` },
      );
    }
  });

  describe('a frame from another origin', () => {
    // The frame reports what it can see of the host bridge, then tries to use whatever it finds
    // to open an address that must never reach the link handler.
    const probeScript = (label) => `
      const report = { label: ${JSON.stringify(label)}, origin: String(location.origin) };
      try {
        report.webkit = typeof window.webkit;
        report.bridge = typeof window.qingribuBridge;
        report.api = typeof window.qingribu;
        const attempt = { cmd: 'plugin:shell|open', args: { path: 'https://frame.example/' + report.label } };
        try { window.qingribuBridge.invoke(attempt.cmd, attempt.args); } catch (e) {}
        const message = { cmd: attempt.cmd, args: JSON.stringify(attempt.args) };
        const handlers = window.webkit && window.webkit.messageHandlers;
        if (handlers) {
          for (const name of ['qingribuBridge', 'qingribu', 'bridge', 'invoke', 'ipc']) {
            try { handlers[name].postMessage(message); } catch (e) {}
            try { handlers[name].postMessage(JSON.stringify(attempt)); } catch (e) {}
          }
        }
        // The bridge's own request event, on this frame's document and on the parent's.
        const detail = JSON.stringify({ id: 1, ...message });
        for (const target of [() => document, () => parent.document]) {
          try { target().dispatchEvent(new CustomEvent('qingribu-bridge-request', { detail })); } catch (e) {}
        }
      } catch (e) { report.failure = String(e); }
      parent.postMessage({ e2eFrameProbe: report }, '*');`;

    let server;
    let serverHits = 0;
    before(async () => {
      server = createServer((request, response) => {
        serverHits += 1;
        response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        response.end(`<!doctype html><script>${probeScript('http')}</script>`);
      });
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    });
    after(() => new Promise((resolve) => server.close(resolve)));

    test('sees no bridge and cannot make the host open anything', async (t) => {
      const frames = [
        { label: 'data', src: `data:text/html,${encodeURIComponent(`<script>${probeScript('data')}</script>`)}` },
        { label: 'http', src: `http://127.0.0.1:${server.address().port}/probe.html` },
      ];
      await evaluate(
        app.driver,
        (list) => {
          window.e2eFrameReports = [];
          addEventListener('message', (event) => {
            if (event.data && event.data.e2eFrameProbe) window.e2eFrameReports.push(event.data.e2eFrameProbe);
          });
          for (const frame of list) {
            const element = document.createElement('iframe');
            element.src = frame.src;
            document.body.appendChild(element);
          }
        },
        frames,
      );
      // A frame may be blocked outright (a frame-src policy); that is as good as a bridge-less one.
      let reports = [];
      try {
        reports = await waitFor(
          async () => {
            const got = await evaluate(app.driver, () => window.e2eFrameReports);
            return got.length === frames.length && got;
          },
          { timeoutMs: 5000, what: 'both frames to report' },
        );
      } catch {
        reports = await evaluate(app.driver, () => window.e2eFrameReports);
      }
      t.diagnostic(`frame reports: ${JSON.stringify(reports)}; http frame requested ${serverHits} time(s)`);
      if (serverHits > 0) {
        assert.ok(reports.some((r) => r.label === 'http'), 'the loaded http frame reported back');
      }
      for (const report of reports) {
        assert.equal(report.failure, undefined, `${report.label} frame probe failed`);
        assert.notEqual(report.origin, 'app://qingribu', `${report.label} frame is foreign`);
        assert.deepEqual(
          { webkit: report.webkit, bridge: report.bridge, api: report.api },
          { webkit: 'undefined', bridge: 'undefined', api: 'undefined' },
          `${report.label} frame sees none of the bridge`,
        );
      }

      // A command from the top document goes through; by the time it is handled, anything the
      // frames sent would have been handled too.
      await evaluate(app.driver, () =>
        window.qingribuBridge.invoke('plugin:shell|open', { path: 'https://sentinel.example/after-frames' }),
      );
      const opened = await waitFor(
        async () => {
          const got = await openedLinks();
          return got.includes('https://sentinel.example/after-frames') && got;
        },
        { what: 'the top document’s own link to open' },
      );
      assert.deepEqual(
        opened.filter((address) => address.includes('frame.example')),
        [],
      );
    });
  });
});
