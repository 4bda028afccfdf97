// Downloads under stress in the real window: several of the same name at the same moment each
// land under a name of their own, names the file system cannot hold as given are shortened and
// still land, and a download that cannot be saved is told to the user with a native message.
import assert from 'node:assert/strict';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';
import { APP_URL, evaluate, launchApp } from './helpers/app.mjs';
import { downloadedFiles, emptyDownloads, readDownload, sessionPaths, waitFor } from './helpers/session.mjs';

// Clicks one `<a download>` per entry, each pointing at its own in-memory file, 120 ms apart.
// (Clicks much closer than that cancel each other inside the engine before the host hears of them,
// more so on a busy machine: a new navigation of the frame replaces one that has not yet become a
// download. The downloads still overlap in the host, which is what these tests are about.)
async function downloadAtOnce(driver, files) {
  await evaluate(
    driver,
    (list) => {
      const hrefs = list.map(({ text, repeat }) =>
        URL.createObjectURL(new Blob([repeat ? text.repeat(repeat) : text], { type: 'text/plain' })),
      );
      return Promise.all(
        list.map(
          ({ name }, i) =>
            new Promise((resolve) => {
              setTimeout(() => {
                const link = document.createElement('a');
                link.download = name;
                link.href = hrefs[i];
                document.body.appendChild(link);
                link.click();
                link.remove();
                resolve();
              }, i * 120);
            }),
        ),
      );
    },
    files,
  );
}

// Waits until Downloads holds `count` files, none of them still being written or empty, and returns
// their names and contents.
async function landedFiles(count) {
  return waitFor(
    async () => {
      const names = await downloadedFiles();
      if (names.length !== count || names.some((n) => n.endsWith('.wkdownload'))) return false;
      const contents = await Promise.all(names.map((n) => readDownload(n)));
      // A name is reserved as an empty file before the engine has written anything into it;
      // every file these tests download has content.
      if (contents.some((text) => text.length === 0)) return false;
      return names.map((name, i) => ({ name, text: contents[i] }));
    },
    { timeoutMs: 20000, what: `${count} finished files in Downloads` },
  );
}

const byteLength = (text) => Buffer.byteLength(text, 'utf8');

describe('download faults', () => {
  let app;
  let messageLog;
  before(async () => {
    // Test builds append each native message they show to this file.
    messageLog = join(sessionPaths().downloads, '..', 'native-messages.log');
    process.env.QINGRIBU_MESSAGE_LOG = messageLog;
    await writeFile(messageLog, '');
    // Other suites share the session's Downloads folder; the counts here start from an empty one.
    await emptyDownloads();
    app = await launchApp();
    // The engine's first download after start is slow to begin, and a click that follows it
    // closely would cancel it before the host hears of it.
    await downloadAtOnce(app.driver, [{ name: 'warm-up.txt', text: 'warm-up' }]);
    await landedFiles(1);
    // On a busy machine the engine may cancel a download begun while the page still loads, and
    // the host tells of it; the tests below start from an empty log and an empty folder.
    await writeFile(messageLog, '');
  });
  after(async () => {
    await app?.close();
    delete process.env.QINGRIBU_MESSAGE_LOG;
    await emptyDownloads();
  });
  beforeEach(emptyDownloads);

  test('three downloads of twin.txt at the same moment land as three files with their own contents', async () => {
    const texts = ['第一份 first', '第二份 second', '第三份 third'];
    await downloadAtOnce(app.driver, texts.map((text) => ({ name: 'twin.txt', text })));
    const files = await landedFiles(3);
    assert.deepEqual(
      files.map((f) => f.name),
      ['twin (1).txt', 'twin (2).txt', 'twin.txt'],
    );
    assert.deepEqual(files.map((f) => f.text).sort(), [...texts].sort());
  });

  test('a large and a small download of the same name both land whole', async () => {
    const large = { name: 'export.json', text: '0123456789abcdef', repeat: 1 << 20 }; // 16 MiB
    const small = { name: 'export.json', text: '{"small":true}' };
    await downloadAtOnce(app.driver, [large, small]);
    const files = await landedFiles(2);
    assert.deepEqual(files.map((f) => f.name), ['export (1).json', 'export.json']);
    assert.deepEqual(files.map((f) => f.text.length).sort((a, b) => a - b), [small.text.length, 16 << 20]);
  });

  test('names with line feeds or too long for the file system land, the long ones shortened on a character boundary', async () => {
    const profile = '一个非常非常长的名字'.repeat(12); // 360 bytes
    const cases = [
      // The engine drops a download name holding a line feed; the file still lands.
      { name: 'a\nb.txt', text: 'line feed', expect: 'download' },
      { name: `${'汉'.repeat(100)}.txt`, text: 'hundred characters', expect: `${'汉'.repeat(83)}.txt` },
      {
        name: `晴日簿设置_${profile}_2026-08-01.json`,
        text: '{"_type":"qingribu_settings_export","_v":1}',
        expectStart: '晴日簿设置_一个非常',
        expectEnd: '.json',
      },
    ];
    // One after another: the engine turns a name it drops into a navigation, which a close
    // second click would cancel.
    for (const [i, c] of cases.entries()) {
      await downloadAtOnce(app.driver, [c]);
      await landedFiles(i + 1);
    }
    const files = await landedFiles(cases.length);
    for (const c of cases) {
      const file = files.find((f) => f.text === c.text);
      assert.ok(file, `the download "${c.name.slice(0, 20)}…" landed (got ${files.map((f) => f.name)})`);
      if (c.expect) assert.equal(file.name, c.expect);
      else assert.ok(file.name.startsWith(c.expectStart) && file.name.endsWith(c.expectEnd), file.name);
      assert.ok(byteLength(file.name) <= 255, `${byteLength(file.name)} bytes: ${file.name}`);
      assert.ok(!file.name.includes('\uFFFD'), `no character cut in half: ${file.name}`);
    }
    assert.equal(await readFile(messageLog, 'utf8'), '', 'no failure was reported');
    assert.equal(await app.driver.getCurrentUrl(), APP_URL, 'the window still shows the app');
  });

  test('a download that cannot be saved is reported with a native message', async () => {
    // The download folder's name is taken by a file, so nothing can be created in it.
    const { downloads } = sessionPaths();
    await rm(downloads, { recursive: true, force: true });
    await writeFile(downloads, 'not a folder');
    try {
      await downloadAtOnce(app.driver, [{ name: '阅读记录_2026-08-01.csv', text: '日期,书名\n' }]);
      const shown = await waitFor(async () => (await readFile(messageLog, 'utf8')) || false, {
        what: 'the native message about the failed download',
      });
      const lines = shown.trim().split('\n');
      assert.equal(lines.length, 1, shown);
      assert.match(lines[0], /^文件未能保存 \| “阅读记录_2026-08-01\.csv”未能保存到“.+”：.+/);
      // The window goes on working after the message.
      assert.equal(await evaluate(app.driver, () => window.qingribu.app.getVersion()), '1.0.0');
    } finally {
      await rm(downloads, { force: true });
      await mkdir(downloads, { recursive: true });
    }
  });
});
