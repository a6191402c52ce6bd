'use strict';
// The browser tests of the web page, one scenario a run: node page_test.js SCENARIO.
// CAVEDART_PAGE_DIR names the built page's folder, CAVEDART_PAGE_READER the native reader of pictures.

const assert = require('assert/strict');
const childProcess = require('child_process');
const { runScenario, screens, sleep, stubbedGamepads, until } = require('./page_driver');
const { crashWith, driftOver, fliesOn } = require('./flying');

// Holds the up arrow until the ship has hit the ceiling and the prompt shows; the picture of the crash.
async function crash(browser) {
  await browser.start('?fps=50');
  await browser.key('keyDown', 'ArrowUp');
  const crashed = await until(
    'the crash',
    async () => {
      const picture = await browser.look();
      return picture.text.some((line) => line.includes('GAME OVER!')) && picture;
    },
    20000,
  );
  await browser.key('keyUp', 'ArrowUp');
  await until(
    'the prompt',
    async () => (await browser.look()).text.some((line) => line.includes('Play again?(y/n)')),
    5000,
  );
  return crashed;
}

// The ship's row and the frame of the cave a picture shows, the first frames only.
function placeIn(picture) {
  assert.equal(picture.frames.length, 1, `the cave is not one of the first frames: ${picture.frames}`);
  return { row: picture.ship[0], frame: picture.frames[0] };
}

// Holds a control for this many frame times: the rows the ship moved down and the frames the page
// drew meanwhile, each counted by the pictures beside the press and the release.
async function holdFor(browser, press, release, frames, frame_ms) {
  const pictureBefore = await browser.snap();
  await press();
  await sleep(frames * frame_ms);
  await release();
  const after = placeIn(browser.read(await browser.snap()));
  const before = placeIn(browser.read(pictureBefore));
  return { moved: after.row - before.row, drawn: after.frame - before.frame };
}

const pad = { south: 0, east: 1, west: 2, north: 3, up: 12, down: 13 };

// What the page's Content-Security-Policy refused, from the page's start on.
const policyViolations = `(() => {
  window.violations = [];
  document.addEventListener('securitypolicyviolation', (event) => violations.push(\`\${event.violatedDirective} \${event.blockedURI}\`));
})()`;

// What the page says once the game has ended.
function endOf(browser) {
  return until(
    'the end',
    async () => {
      const text = await browser.status();
      return text.includes('ended') && text;
    },
    5000,
  );
}

const scenarios = {
  // Untouched, the page shows the native game's first frames dot for dot, the ship where it starts.
  async firstFrames(browser) {
    await browser.start('?fps=4');
    const pictures = [];
    for (let i = 0; i < 6; ++i) {
      pictures.push(await browser.snap());
      await sleep(130);
    }
    const seen = pictures.map((file, i) => {
      const picture = browser.read(file);
      assert.notEqual(
        picture.exactFrame,
        null,
        `picture ${i} is none of the native frames: ${JSON.stringify(picture.nearestOther)}`,
      );
      return picture.exactFrame;
    });
    assert.ok(seen[0] >= 1, `the first picture is frame ${seen[0]}`);
    assert.ok(
      seen.every((frame, i) => i === 0 || frame >= seen[i - 1]),
      `frames out of order: ${seen}`,
    );
    assert.ok(seen[seen.length - 1] > seen[0], `the page did not go on from frame ${seen[0]}`);
  },

  // Held for N frame times the ship climbs a row a frame; tapped, it moves one row.
  async steering(browser) {
    const frame_ms = 200;
    await browser.start(`?fps=${1000 / frame_ms}`);
    // The pictures are taken right beside the key's press and release and read after
    const heldFrames = 5;
    const pictureBefore = await browser.snap();
    await browser.key('keyDown', 'ArrowUp');
    await sleep(heldFrames * frame_ms);
    await browser.key('keyUp', 'ArrowUp');
    const after = browser.read(await browser.snap());
    const before = browser.read(pictureBefore);
    assert.equal(before.frames.length, 1, `the cave is not one of the first frames: ${before.frames}`);
    assert.equal(after.frames.length, 1, `the cave is not one of the first frames: ${after.frames}`);
    const drawn = after.frames[0] - before.frames[0];
    const climbed = before.ship[0] - after.ship[0];
    // The frames the page drew while the key was down, counted by the cave, not by the clock
    assert.ok(
      Math.abs(climbed - drawn) <= 1,
      `held for ${heldFrames} frame times (${drawn} frames drawn), the ship climbed ${climbed} rows`,
    );
    assert.ok(climbed >= 1, 'the ship did not climb');

    await sleep(2 * frame_ms);
    const beforeTap = await browser.look();
    await browser.type('ArrowDown');
    await sleep(3 * frame_ms);
    const afterTap = await browser.look();
    assert.equal(afterTap.ship[0] - beforeTap.ship[0], 1, 'a tap moves the ship one row');
    assert.equal(afterTap.ship[1], beforeTap.ship[1]);
  },

  // Flown into the ceiling the ship crashes; "n" and Enter at the prompt end the game, and the page says so.
  async crashAndEnd(browser) {
    const crashed = await crash(browser);
    assert.equal(crashed.ship[0], 2, 'the ship climbed to the top row it can reach');
    // While the page waits for the answer only the cursor's cell is drawn again, as it blinks: 70 / 8
    // times a second at most, and more than once in a second however slow the machine
    await browser.tools.evaluate(`(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      window.drawn = [];
      CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
        drawn.push({ x, y, w, h });
        return put.apply(this, arguments);
      };
    })()`);
    await sleep(1000);
    const drawn = await browser.tools.evaluate('window.drawn');
    assert.ok(drawn.length >= 2 && drawn.length <= 10, `${drawn.length} draws in a second at the prompt`);
    // A cell is 16 x 8 dots: at a pixel a dot across, 16 pixels by 10 or 11 rows
    const cell = await browser.tools.evaluate(
      '({ w: Math.ceil(16 * dots.width / 656), h: Math.ceil(8 * dots.height / 358) })',
    );
    for (const rect of drawn) {
      assert.ok(
        rect.w <= cell.w && rect.h <= cell.h,
        `drawn at the prompt: ${JSON.stringify(rect)}, a cell ${JSON.stringify(cell)}`,
      );
    }
    await browser.type('n', 'Enter');
    assert.match(await endOf(browser), /exit status 0\b/);
    assert.equal(await browser.tools.evaluate("document.querySelector('#status button').textContent"), 'Play again');
    // Starting again is a new page, with a new game
    await browser.tools.evaluate("document.querySelector('#status button').click()");
    await until(
      'the new game',
      async () => {
        try {
          const picture = await browser.look();
          return (await browser.status()) === '' && picture.ship !== null;
        } catch {
          return false; // the old page has gone and the new one is not there yet
        }
      },
      10000,
    );
  },

  // Ctrl-G at the prompt beeps, through Web Audio; Ctrl-C: "*Break*" and the return prompt are drawn
  // on the page, whose key ends the game.
  async breakAtPrompt(browser) {
    await crash(browser);
    await browser.tools.evaluate(`(() => {
      const start = OscillatorNode.prototype.start;
      window.tones = [];
      OscillatorNode.prototype.start = function () {
        tones.push({ type: this.type, hz: this.frequency.value });
        return start.apply(this, arguments);
      };
    })()`);
    await browser.key('keyDown', 'Control');
    await browser.type('g');
    const tones = await until(
      'the beep',
      () => browser.tools.evaluate('window.tones.length > 0 && window.tones'),
      5000,
    );
    assert.equal(tones.length, 1);
    assert.equal(tones[0].type, 'square');
    assert.ok(Math.abs(tones[0].hz - 1193182 / 1331) < 0.01, `a beep of ${tones[0].hz} Hz`);
    await browser.type('c');
    await browser.key('keyUp', 'Control');
    await until(
      'the return prompt',
      async () => {
        const text = (await browser.look()).text.join('\n');
        return text.includes('*Break*') && text.includes('Hit any key to return to system');
      },
      5000,
    );
    assert.equal(await browser.status(), '', 'the game ended before its return prompt had a key');
    await browser.type('n');
    assert.match(await endOf(browser), /exit status 130\b/);
  },

  // A key held while the page loses the focus, or goes behind another tab, is released then, and the
  // page plays on afterwards.
  async focusLoss(browser) {
    const frame_ms = 100;
    await browser.start(`?fps=${1000 / frame_ms}`);
    // A headless browser has no window whose focus could go elsewhere, so its blur comes as the
    // browser would send it; another tab really hides the page.
    const ways = [
      {
        name: 'the window loses the focus',
        lose: () => browser.tools.evaluate("window.dispatchEvent(new FocusEvent('blur'))"),
        regain: () => browser.tools.evaluate("window.dispatchEvent(new FocusEvent('focus'))"),
      },
      {
        name: 'another tab hides the page',
        lose: async () => (ways[1].other = await browser.openOtherTab()),
        regain: () => browser.closeOtherTab(ways[1].other),
      },
    ];
    for (const { name, lose, regain } of ways) {
      await browser.key('keyDown', 'ArrowUp');
      await sleep(3 * frame_ms);
      await lose();
      await sleep(2 * frame_ms);
      const stopped = await browser.look();
      await regain();
      await sleep(3 * frame_ms);
      const shown = await browser.look();
      assert.equal(shown.ship[0], stopped.ship[0], `${name}: the ship flew on alone with the key no longer held`);

      // The key's own release comes only now, for a key the page has already released
      await browser.key('keyUp', 'ArrowUp');
      await sleep(2 * frame_ms);
      const back = await browser.look();
      assert.equal(back.ship[0], stopped.ship[0], `${name}: the late release moved the ship`);
      await browser.type('ArrowDown');
      await sleep(3 * frame_ms);
      const tapped = await browser.look();
      assert.equal(tapped.ship[0], back.ship[0] + 1, `${name}: the page does not steer after the focus came back`);
    }
  },
};

// At a pixel a dot across the picture is 491 rows for 358 lines, and the middle of row 245 lies on the
// edge between the last two lines of the prompt's text row (where "g", "y" and "p" reach down): the screen
// shows the window's picture, each pixel the dot its middle falls in and at such a tie the line below.
scenarios.samePixelsAsTheWindow = async (browser) => {
  const fs = require('fs');
  const [dotsWide, dotsHigh] = [656, 358];
  await crash(browser);
  // The dots read at their middles before and after the screen is: the same both times. The cursor
  // after the prompt blinks meanwhile, unseen by them: its cell is left out.
  let dots = null;
  let shown = null;
  let cursor = null;
  while (dots === null) {
    const picture = await browser.snap();
    shown = await browser.shownCanvas();
    const before = fs.readFileSync(picture);
    if (!before.equals(fs.readFileSync(await browser.snap()))) continue;
    dots = before;
    const prompt = 'Play again?(y/n)';
    const line = browser.read(picture).text.find((text) => text.includes(prompt));
    const left = 8 + 16 * (line.indexOf(prompt) + prompt.length);
    cursor = { left, right: left + 16 };
  }
  assert.deepEqual([shown.width, shown.height], [dotsWide, 491]);
  const wrongRows = new Set();
  for (let row = 0; row < shown.height; ++row) {
    const line = Math.floor(((2 * row + 1) * dotsHigh) / (2 * shown.height));
    for (let x = 0; x < shown.width; ++x) {
      if (x >= cursor.left && x < cursor.right) continue;
      const pixel = shown.rgba.subarray(4 * (row * shown.width + x), 4 * (row * shown.width + x) + 3);
      const dot = dots.subarray(4 * (line * dotsWide + x), 4 * (line * dotsWide + x) + 3);
      if (!pixel.equals(dot)) wrongRows.add(row);
    }
  }
  assert.deepEqual([...wrongRows], [], 'rows of the screen that show another line than the rule gives');
};

// On a phone's screen the on-screen arrows steer as the keys do: held, tapped, and with two fingers.
scenarios.touchSteering = async (browser) => {
  const frame_ms = 200;
  await browser.start(`?fps=${1000 / frame_ms}`, { phone: screens.tablet });
  for (const name of ['Up', 'Down', 'Left', 'Right', 'Esc', 'Enter', 'Keyboard']) await browser.centreOf(name);
  const held = await holdFor(
    browser,
    () => browser.touch(1, 'Down'),
    () => browser.lift(1),
    5,
    frame_ms,
  );
  assert.ok(
    Math.abs(held.moved - held.drawn) <= 1,
    `held for 5 frame times (${held.drawn} frames drawn), the ship moved ${held.moved} rows`,
  );
  assert.ok(held.moved >= 1, 'the ship did not move down');

  await sleep(2 * frame_ms);
  const beforeTap = await browser.look();
  await browser.tap('Up');
  await sleep(3 * frame_ms);
  assert.equal((await browser.look()).ship[0] - beforeTap.ship[0], -1, 'a tap moves the ship one row');

  // Two fingers: the one that came last steers; once it lets go the ship stops, though the first holds on
  await browser.touch(1, 'Up');
  await sleep(2 * frame_ms);
  await browser.touch(2, 'Down');
  assert.ok((await driftOver(browser, 3, frame_ms)) >= 2, 'the second finger does not steer');
  await browser.lift(2);
  await sleep(frame_ms);
  assert.equal(await driftOver(browser, 3, frame_ms), 0, 'the ship flew on after the last finger let go');
  await browser.lift(1);
  assert.equal(await driftOver(browser, 2, frame_ms), 0, 'the first finger moved the ship as it let go');
};

// Without a touch screen the controls show when asked for, and the mouse holds them as a finger does.
scenarios.mouseControls = async (browser) => {
  const frame_ms = 200;
  await browser.start(`?fps=${1000 / frame_ms}`);
  await assert.rejects(browser.centreOf('Down'), /no button/, 'the controls show without a touch screen');
  await browser.tools.evaluate("document.getElementById('show-controls').click()");
  const { x, y } = await browser.centreOf('Down');
  const mouse = (type) =>
    browser.tools.send('Input.dispatchMouseEvent', {
      type,
      x,
      y,
      button: 'left',
      buttons: type === 'mousePressed' ? 1 : 0,
      clickCount: 1,
    });
  await mouse('mouseMoved');
  const held = await holdFor(
    browser,
    () => mouse('mousePressed'),
    () => mouse('mouseReleased'),
    5,
    frame_ms,
  );
  assert.ok(
    Math.abs(held.moved - held.drawn) <= 1,
    `held for 5 frame times (${held.drawn} frames drawn), the ship moved ${held.moved} rows`,
  );
  assert.ok(held.moved >= 1, 'the ship did not move down');
  // Held and dragged off the control, the mouse lets go of it
  await mouse('mousePressed');
  await sleep(2 * frame_ms);
  await browser.tools.send('Input.dispatchMouseEvent', {
    type: 'mouseMoved',
    x: x + 200,
    y,
    button: 'left',
    buttons: 1,
  });
  await sleep(frame_ms);
  assert.equal(await driftOver(browser, 3, frame_ms), 0, 'the ship flew on with the mouse off the control');
  await mouse('mouseReleased');
};

// At the prompt "Fly on" flies on and "End" ends the game; the phone's own keyboard types an answer.
scenarios.answers = async (browser) => {
  await browser.start('?fps=50', { phone: screens.tablet });
  const upByTouch = [() => browser.touch(1, 'Up'), () => browser.lift(1)];
  // As a phone's keyboard types: text with no physical key, and an Enter or Backspace without a key code
  const phoneKey = async (key, windowsVirtualKeyCode) => {
    for (const type of ['keyDown', 'keyUp']) {
      await browser.tools.send('Input.dispatchKeyEvent', { type, key, code: '', windowsVirtualKeyCode });
    }
  };
  const openPhoneKeyboard = async () => {
    await browser.tap('Keyboard');
    // The click a tap makes comes from the browser's gesture recognizer, after the touch has been answered
    await until(
      'the typing field to take the focus',
      async () => (await browser.tools.evaluate('document.activeElement.id')) === 'typing',
      5000,
    );
  };
  await assert.rejects(browser.centreOf('Fly on'), /no button/, 'the answers show during the flight');
  await crashWith(browser, ...upByTouch);
  await fliesOn(browser, () => browser.tap('Fly on'));
  assert.equal(await browser.status(), '');

  // Answered with the phone's keyboard, the game flies on and the field lets go of the focus, so that
  // the phone's keyboard closes over the game
  await crashWith(browser, ...upByTouch);
  await openPhoneKeyboard();
  await browser.tools.send('Input.insertText', { text: 'y' });
  await fliesOn(browser, () => phoneKey('Enter', 13));
  assert.notEqual(await browser.tools.evaluate('document.activeElement.id'), 'typing');

  await crashWith(browser, ...upByTouch);
  await openPhoneKeyboard();
  await browser.tools.send('Input.insertText', { text: 'x' });
  await phoneKey('Backspace', 8);
  await browser.tools.send('Input.insertText', { text: 'n' });
  // The cursor blinks in the cell after the answer and reads as no character while on: only a picture
  // caught while it is off shows the answer alone, and a sanitizer build's reader takes seconds a look
  await until(
    'the typed answer',
    async () => (await browser.look()).text.some((line) => /Play again\?\(y\/n\)\s*n\s*$/.test(line)),
    20000,
  );
  assert.equal(await browser.tools.evaluate("document.getElementById('typing').value"), '');
  await phoneKey('Enter', 13);
  assert.match(await endOf(browser), /ended: you stopped it \(exit status 0\)/);

  await browser.stop();
  await browser.start('?fps=50', { phone: screens.tablet });
  await crashWith(browser, ...upByTouch);
  await browser.tap('End');
  assert.match(await endOf(browser), /exit status 0\b/);
};

// A gamepad steers with its d-pad and stick, a held button repeats as a held key, its buttons answer
// the prompt, and one unplugged lets go of what it held.
scenarios.gamepad = async (browser) => {
  const frame_ms = 200;
  await browser.start(`?fps=${1000 / frame_ms}`, { before: stubbedGamepads });
  const setPad = (pressed, axes) =>
    browser.tools.evaluate(`setTestPad(${JSON.stringify(pressed)}, ${JSON.stringify(axes)})`);
  const held = await holdFor(
    browser,
    () => setPad([pad.down]),
    () => setPad([]),
    5,
    frame_ms,
  );
  assert.ok(
    Math.abs(held.moved - held.drawn) <= 1,
    `held for 5 frame times (${held.drawn} frames drawn), the ship moved ${held.moved} rows`,
  );
  assert.ok(held.moved >= 1, 'the ship did not move down');

  await setPad([pad.up]);
  await sleep(2 * frame_ms);
  await browser.tools.evaluate('window.testPads = []');
  await sleep(frame_ms);
  assert.equal(await driftOver(browser, 3, frame_ms), 0, 'the ship flew on with its pad unplugged');

  await crashWith(
    browser,
    () => setPad([], [0, -0.8]),
    () => setPad([]),
  );
  // Held, "y" repeats at the PC's typematic pace: half a second, then 10.9 a second
  const pressedAt = Date.now();
  await setPad([pad.north]);
  await sleep(1500);
  await setPad([]);
  const held_ms = Date.now() - pressedAt;
  const answer = await until(
    'the repeats',
    async () => {
      const line = (await browser.look()).text.find((text) => text.includes('Play again?(y/n)'));
      return /y+\s*$/.test(line) && line.match(/y+\s*$/)[0].trim();
    },
    20000,
  ); // long enough to catch the blinking cursor off (see the typed answer above)
  const expected = 1 + Math.floor((held_ms - 500) / (1000 / 10.9)) + 1;
  assert.ok(
    Math.abs(answer.length - expected) <= 2,
    `held ${held_ms} ms, "y" came ${answer.length} times, not about ${expected}`,
  );
  await fliesOn(browser, async () => {
    await setPad([pad.south]);
    await sleep(100); // a frame of the page's poll at the least
    await setPad([]);
  });

  await crashWith(
    browser,
    () => setPad([pad.up]),
    () => setPad([]),
  );
  for (const button of [pad.west, pad.south]) {
    await setPad([button]);
    await sleep(100);
    await setPad([]);
    await sleep(100);
  }
  assert.match(await endOf(browser), /exit status 0\b/);
};

// After one visit the page loads and plays with no network at all, and its files stay small.
scenarios.offline = async (browser) => {
  const fs = require('fs');
  const path = require('path');
  const folder = process.env.CAVEDART_PAGE_DIR;
  // The compressed copies are for hosts that serve them in place of the plain files
  const plain = fs.readdirSync(folder).filter((name) => !/\.(gz|br)$/.test(name));
  const bytes = plain.reduce((sum, name) => sum + fs.statSync(path.join(folder, name)).size, 0);
  assert.ok(bytes < 400 * 1024, `the page's files come to ${bytes} bytes`);

  const frame_ms = 100;
  await browser.start(`?fps=${1000 / frame_ms}`, { before: policyViolations });
  // Every file of the page is kept, but the service worker, which the browser keeps itself
  const files = plain.filter((name) => name !== 'service_worker.js').sort();
  const kept = await until(
    'the files kept',
    () =>
      browser.tools.evaluate(`navigator.serviceWorker.ready
    .then(() => caches.keys()).then((names) => names.find((name) => /^cavedart-[0-9a-f]{16}$/.test(name)))
    .then((name) => name && caches.open(name)).then((cache) => cache && cache.keys())
    .then((requests) => requests && [...new Set(requests.map((request) => new URL(request.url).pathname.slice(1)))].sort())
    .then((names) => names && names.length >= ${files.length} && names)`),
    10000,
  );
  assert.deepEqual(kept, files);
  assert.equal(await browser.tools.evaluate("document.querySelector('link[rel=manifest]') !== null"), true);
  const folderAddress = (await browser.tools.evaluate('location.href')).replace(
    /index\.html.*/,
    `?fps=${1000 / frame_ms}`,
  );
  await browser.goOffline();
  // The folder's own address, as a home screen's icon opens it
  await browser.tools.send('Page.navigate', { url: folderAddress });
  await until(
    'the first frame offline',
    () =>
      browser.tools
        .evaluate("document.readyState === 'complete' && performance.getEntriesByName('first-frame').length > 0")
        .catch(() => false),
    30000,
  );
  const before = await browser.look();
  await browser.type('ArrowDown');
  await sleep(3 * frame_ms);
  assert.equal((await browser.look()).ship[0] - before.ship[0], 1, 'offline, a tap does not move the ship');
  browser.errors = browser.errors.filter((error) => !/ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(error));

  // All of it under the page's own policy, which holds: an inline script is refused, and only that
  assert.equal(
    await browser.tools.evaluate("document.querySelector('meta[http-equiv=Content-Security-Policy]').content"),
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'; form-action 'none'",
  );
  assert.deepEqual(await browser.tools.evaluate('window.violations'), []);
  await browser.tools.evaluate(`(() => {
    const inline = document.createElement('script');
    inline.textContent = 'window.inlineRan = true';
    document.body.append(inline);
  })()`);
  await until('the refusal', () => browser.tools.evaluate('window.violations.length > 0'), 5000);
  assert.deepEqual(await browser.tools.evaluate('[window.inlineRan === true, window.violations]'), [
    false,
    ['script-src-elem inline'],
  ]);
  browser.errors = browser.errors.filter((error) => !/Content Security Policy/.test(error));
};

// A new version on the host is in use by the third visit, and no visit mixes two: version 1 served
// with its files dated ten days back and no cache headers (heuristically fresh for a day in the HTTP
// cache), visited, then replaced by version 2. Each version marks its page and its script, so that a
// visit shows which it got of each.
scenarios.newVersion = async (browser) => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const built = process.env.CAVEDART_PAGE_DIR;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'cavedart-host-'));
  const names = fs.readdirSync(built).filter((name) => !/\.(gz|br)$/.test(name) && name !== 'service_worker.js');
  const deploy = (version, date) => {
    for (const name of names) fs.copyFileSync(path.join(built, name), path.join(folder, name));
    const page = path.join(folder, 'index.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace(/<html\b/, `<html data-page="${version}"`));
    fs.appendFileSync(path.join(folder, 'page.js'), `\ndocument.documentElement.dataset.script = '${version}';\n`);
    // The build's own last step names the files and the version in the worker
    childProcess.execFileSync('cmake', [
      `-DPAGE_DIR=${folder}`,
      `-DFILES=${names.join(',')}`,
      `-DWORKER_SOURCE=${process.env.CAVEDART_WORKER_SOURCE}`,
      '-P',
      process.env.CAVEDART_PAGE_STAMP,
    ]);
    for (const name of fs.readdirSync(folder)) fs.utimesSync(path.join(folder, name), date, date);
  };
  const shown = () =>
    browser.tools.evaluate('[document.documentElement.dataset.page, document.documentElement.dataset.script]');
  // The versions the worker keeps, once it is neither installing nor waiting
  const keptVersions = () =>
    browser.tools.evaluate(`navigator.serviceWorker.getRegistration().then((registration) =>
      registration !== undefined && registration.active !== null && !registration.installing &&
      !registration.waiting && caches.keys()).then((names) => (names || []).filter((name) => /^cavedart-[0-9a-f]{16}$/.test(name)))`);

  deploy('1', new Date(Date.now() - 10 * 24 * 3600 * 1000));
  browser.pageDir = folder;
  await browser.start('?fps=20', { host: { dated: true } });
  assert.deepEqual(await shown(), ['1', '1']);
  const [first] = await until(
    'the worker to keep version 1',
    async () => {
      const kept = await keptVersions();
      return kept.length === 1 && kept;
    },
    20000,
  );

  deploy('2', new Date());
  await browser.visit();
  const second = await shown();
  assert.equal(second[0], second[1], `the second visit mixed versions: ${second}`);
  // The browser checks the worker a while after a visit: the next visit comes once it has the new one
  await until('the worker to keep version 2', async () => (await keptVersions()).some((name) => name !== first), 20000);
  await browser.visit();
  assert.deepEqual(await shown(), ['2', '2'], 'the third visit does not show version 2');
  fs.rmSync(folder, { recursive: true });
};

// An address the page cannot play with is a message for the player, and no game.
scenarios.badAddress = async (browser) => {
  const cases = [
    { query: '?fps=0', says: "fps in the page's address takes a whole number from 1 to 1000, not '0'" },
    { query: '?fps=18x', says: "not '18x'" },
    { query: '?fps=' + '9'.repeat(40), says: 'not' },
    // The whole value is checked and quoted: neither a long one nor one with a NUL is cut short.
    { query: '?fps=0000000000000000000000000000030junk', says: "not '0000000000000000000000000000030junk'" },
    { query: '?fps=5%00abc', says: "not '5%00abc'" },
  ];
  for (const { query, says } of cases) {
    await browser.start(query, { firstFrame: false });
    const status = await until(`the message for ${query}`, () => browser.status(), 10000);
    assert.ok(status.includes(says), `${query}: ${status}`);
    assert.equal(await browser.tools.evaluate("performance.getEntriesByName('first-frame').length"), 0, query);
    await browser.stop();
  }
  // Played again, the game takes the default pace rather than the refused one
  await browser.start('?fps=0', { firstFrame: false });
  await until('the message', () => browser.status(), 10000);
  await browser.tools.evaluate("document.querySelector('#status button').click()");
  await until(
    'the new game',
    () => browser.tools.evaluate("performance.getEntriesByName('first-frame').length > 0").catch(() => false),
    10000,
  );
  assert.equal(await browser.tools.evaluate('location.search'), '');
  // and records the pace it keeps: the PC timer's, to the nanosecond the command line gives it
  const kept = await browser.tools.evaluate(
    "window.dispatchEvent(new Event('pagehide')), localStorage.getItem('cavedart.lastGame')",
  );
  assert.match(kept, /^cavedart flight 1\nversion [^\n]*\nframe_ns 55555555\n/);
};

runScenario(scenarios, 'page_test.js').catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
