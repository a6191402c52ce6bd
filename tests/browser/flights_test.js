'use strict';
// The browser tests of recorded flights on the page, one scenario a run: node flights_test.js SCENARIO.
// A recording replays on the page to the page the native game shows from it, one recorded on the page
// replays natively to the page the page showed, and a recording that cannot be read is said so.

const assert = require('assert/strict');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { runScenario, sleep, until } = require('./page_driver');

// Down from the first frame: the ship crashes into the floor in the 20th; then the prompt for a minute.
const crashIntoTheFloor =
  'cavedart flight 1\nversion 1.0.0\nframe_ns 20000000\nstart 9c\ninput console\n' +
  'output console\nd a 50\nf a20\nw 60000\nend 0\n';

function linkWord(text) {
  return zlib.deflateRawSync(Buffer.from(text)).toString('base64url');
}

function showsText(picture, text) {
  return picture.text.some((line) => line.includes(text));
}

// The cells of the picture that differ from the page the native game shows at the recording's prompt.
function differencesFromNative(browser, recording, picture) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'cavedart-flight-')), 'recording');
  fs.writeFileSync(file, recording);
  const output = childProcess.execFileSync(browser.reader, [
    path.join(browser.pageDir, 'font.psf'),
    '--replay',
    file,
    picture,
  ]);
  fs.rmSync(path.dirname(file), { recursive: true });
  return JSON.parse(output);
}

// A picture of the prompt; while the page loads anew there is none to take.
async function promptPicture(browser, deadline_ms) {
  return until(
    'the prompt',
    async () => {
      try {
        const picture = await browser.snap();
        return showsText(browser.read(picture), 'Play again?(y/n)') && picture;
      } catch (error) {
        if (browser.errors.length > 0) throw error;
        return false;
      }
    },
    deadline_ms,
  );
}

function statusOf(browser, wanted) {
  return until(
    `the page to say ${wanted}`,
    async () => {
      const text = await browser.status();
      return text.includes(wanted) && text;
    },
    10000,
  );
}

function readerOutput(browser, ...words) {
  return childProcess.execFileSync(browser.reader, [path.join(browser.pageDir, 'font.psf'), ...words]).toString();
}

const scenarios = {
  // At ten frames a second the page is looked at twice a frame or more: every picture it shows is a page
  // the native game shows from the same recording, in the same order, and hardly a frame goes unseen.
  async everyPageInOrder(browser) {
    const recording = readerOutput(browser, '--steered-recording', '100000000', '600');
    await browser.start(`#flight=${linkWord(recording)}`);
    const pictures = [];
    await until(
      'the end',
      async () => {
        pictures.push(await browser.snap());
        return (await browser.status()).includes('ended');
      },
      30000,
    );
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'cavedart-flight-')), 'recording');
    fs.writeFileSync(file, recording);
    const matches = JSON.parse(readerOutput(browser, '--pages', file, ...pictures));
    fs.rmSync(path.dirname(file), { recursive: true });
    // Each picture the earliest page it can be that comes no sooner than the one before
    const first = matches.findIndex((pages) => pages.length > 0);
    let last = matches.length - 1;
    while (last >= 0 && matches[last].length === 0) --last;
    assert.ok(first >= 0, 'no picture is a page of the replay');
    const shown = [];
    for (const pages of matches.slice(first, last + 1)) {
      const page = pages.find((index) => index >= (shown.length > 0 ? shown[shown.length - 1] : 0));
      assert.notEqual(page, undefined, `a picture that is no page of the replay after ${shown}: ${pages}`);
      shown.push(page);
    }
    assert.ok(new Set(shown).size >= 40, `only ${new Set(shown).size} pages seen: ${shown}`);
  },

  // Opened with a link that holds a recording, the page replays it; Escape stops it with status 0.
  async replayFromLink(browser) {
    await browser.start(`#flight=${linkWord(crashIntoTheFloor)}`);
    const picture = await promptPicture(browser, 10000);
    assert.deepEqual(differencesFromNative(browser, crashIntoTheFloor, picture), { differences: 0, first: null });
    assert.match(await browser.tools.evaluate("document.getElementById('flight-note').textContent"), /Replaying/);
    await browser.key('keyDown', 'Escape');
    await browser.key('keyUp', 'Escape');
    assert.match(await statusOf(browser, 'ended'), /exit status 0\b/);
    assert.equal(
      await browser.tools.evaluate("localStorage.getItem('cavedart.lastGame')"),
      null,
      'a replay is not recorded',
    );
  },

  // A game played on the page is kept as it goes; natively it replays to the prompt the page showed; its
  // longest flight, kept too, replays on the page, and so does the link the page copies for it, opened
  // in another browser.
  async recordedInThePage(browser) {
    await browser.start('?fps=50');
    await browser.key('keyDown', 'ArrowUp');
    const prompt = await promptPicture(browser, 20000);
    await browser.key('keyUp', 'ArrowUp');
    // A while at the prompt, which its replays keep, so that they are seen there
    await sleep(2000);
    await browser.type('n', 'Enter');
    assert.match(await statusOf(browser, 'ended'), /exit status 0\b/);
    const recording = await browser.tools.evaluate("localStorage.getItem('cavedart.lastGame')");
    assert.match(recording, /^cavedart flight 1\n[^]*\nend 0\n$/);
    assert.deepEqual(differencesFromNative(browser, recording, prompt), { differences: 0, first: null });

    // The link to the last game holds it
    await browser.tools.evaluate(`(() => {
      navigator.clipboard.writeText = (text) => { window.copiedLink = text; return Promise.resolve(); };
      document.getElementById('copy-link').click();
    })()`);
    const link = new URL(await until('the link', () => browser.tools.evaluate('window.copiedLink'), 5000));
    assert.match(link.hash, /^#flight=[A-Za-z0-9_-]+$/);

    const longest = await browser.tools.evaluate("localStorage.getItem('cavedart.longestFlight')");
    assert.equal(longest, recording, 'the game ended at the prompt after its one flight');
    // (after the evaluation has returned, as the click loads the page anew)
    await browser.tools.evaluate("setTimeout(() => document.getElementById('watch-longest').click(), 0)");
    const replayed = await promptPicture(browser, 20000);
    assert.deepEqual(differencesFromNative(browser, longest, replayed), { differences: 0, first: null });
    assert.match(await statusOf(browser, 'ended'), /exit status 0\b/);

    // Opened in another browser, the link replays the game
    await browser.stop();
    await browser.start(link.search + link.hash);
    const linked = await promptPicture(browser, 20000);
    assert.deepEqual(differencesFromNative(browser, recording, linked), { differences: 0, first: null });
  },

  // A tab closed mid-flight loses nothing: the page keeps the game so far, ended as a hang-up ends a
  // game (129), and the next visit finds it whole: natively it replays to the last picture the page showed.
  async keptWhenClosed(browser) {
    await browser.start('?fps=20');
    await browser.key('keyDown', 'ArrowDown');
    await sleep(400);
    await browser.key('keyUp', 'ArrowDown');
    await sleep(300);
    const last = await browser.snap();
    await browser.reopen();
    const kept = await browser.tools.evaluate("localStorage.getItem('cavedart.lastGame')");
    assert.match(kept, /^cavedart flight 1\n[^]*\nend 129\n$/);
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'cavedart-flight-')), 'recording');
    fs.writeFileSync(file, kept);
    const [pages] = JSON.parse(readerOutput(browser, '--pages', file, last));
    fs.rmSync(path.dirname(file), { recursive: true });
    assert.ok(pages.length > 0, 'the last picture before the tab closed is no page of the kept recording');
  },

  // With the browser's storage full, the page says so, and what it kept before stays whole: a game
  // played to its end leaves the last game kept before as it was.
  async storageFull(browser) {
    await browser.start('?fps=50');
    await browser.tools.evaluate(`(() => {
      localStorage.setItem('cavedart.lastGame', ${JSON.stringify(crashIntoTheFloor)});
      for (let i = 0, chunk = 'x'.repeat(1 << 20); chunk.length > 0; ) {
        try {
          localStorage.setItem('filler' + i++, chunk);
        } catch {
          chunk = chunk.slice(0, Math.floor(chunk.length / 2));
        }
      }
    })()`);
    await browser.key('keyDown', 'ArrowUp');
    await promptPicture(browser, 20000);
    await browser.key('keyUp', 'ArrowUp');
    const note = () => browser.tools.evaluate("document.getElementById('flight-note').textContent");
    await until('the words', async () => /could not be kept: the browser's storage is full/.test(await note()), 5000);
    await browser.type('n', 'Enter');
    assert.match(await statusOf(browser, 'ended'), /exit status 0\b/);
    assert.match(await note(), /This game could not be kept: the browser's storage is full\./);
    assert.equal(await browser.tools.evaluate("localStorage.getItem('cavedart.lastGame')"), crashIntoTheFloor);
  },

  // A link that unpacks to gigabytes (a deflate bomb: 1.1 GB of zeros in 1.1 MB) is refused as soon as it
  // passes the most a recording may be: a second later the page's memory is far from what it unpacks to.
  async bombLink(browser) {
    const deflate = zlib.createDeflateRaw({ level: 9 });
    const packed = [];
    deflate.on('data', (piece) => packed.push(piece));
    const zeros = Buffer.alloc(16 << 20);
    for (let i = 0; i < 66; ++i) deflate.write(zeros);
    await new Promise((resolve) => deflate.end(resolve));
    await browser.start(`#flight=${Buffer.concat(packed).toString('base64url')}`, { firstFrame: false });
    assert.match(await statusOf(browser, 'cannot run'), /cannot be read \(it unpacks to more than 67108864 bytes\)/);
    await sleep(1000);
    const { usedSize, backingStorageSize = 0 } = await browser.tools.send('Runtime.getHeapUsage');
    const used_MB = (usedSize + backingStorageSize) / 1e6;
    assert.ok(used_MB < 100, `${used_MB.toFixed(0)} MB of heap a second after the refusal`);
  },

  // Long recordings in short links replay on the page, as natively, and Escape stops them, in flight
  // or at the prompt in the middle of one long step (where the page still draws and hears its keys).
  async longRecordings(browser) {
    const header = 'cavedart flight 1\nversion 1.0.0\nframe_ns 20000000\nstart 9c\ninput console\noutput console\n';
    for (const { name, steps, atPrompt } of [
      { name: '200,000 frames of one letter', steps: 'd a 9c\nf a200000\nend 0\n' },
      { name: '150,000 frames of two letters in turn', steps: `d a 9c\nd b 50\nf ${'ab'.repeat(75000)}\nend 0\n` },
      {
        name: '4,000,000,000 polls that brought nothing at the prompt',
        steps: 'd a 50\nf a20\nw 100\np 4000000000 6e31+\nw 100\np 5 1c0d+\nend 7\n',
        atPrompt: true,
      },
    ]) {
      await browser.start(`#flight=${linkWord(header + steps)}`);
      if (atPrompt) await promptPicture(browser, 10000);
      await browser.key('keyDown', 'Escape');
      await browser.key('keyUp', 'Escape');
      assert.match(await statusOf(browser, 'ended'), /exit status 0\b/, name);
      await browser.stop();
    }
  },

  // A link whose recording does not unpack, and one that unpacks to no recording, are said so.
  async unreadableRecordings(browser) {
    await browser.start('#flight=not-packed-at-all', { firstFrame: false });
    assert.match(await statusOf(browser, 'cannot run'), /the recording in the address cannot be read/);
    await browser.stop();
    await browser.start(`#flight=${linkWord('cavedart flight 1\nversion 1\n')}`, { firstFrame: false });
    assert.match(
      await statusOf(browser, 'cannot run'),
      /the recording cannot be read: line 3: the header wants 'frame_ns \.\.\.' here/,
    );
  },
};

runScenario(scenarios, 'flights_test.js').catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
