'use strict';
// The game paused on the page, and its sound turned off: node pause_test.js SCENARIO.
// CAVEDART_PAGE_DIR names the built page's folder, CAVEDART_PAGE_READER the native reader of pictures.

const assert = require('assert/strict');
const fs = require('fs');
const { runScenario, screens, sleep, stubbedGamepads, until } = require('./page_driver');

const pausedText = 'Paused: a key goes on';

// The canvas's bytes now.
async function canvas(browser) {
  return fs.readFileSync(await browser.snap());
}

function pausePressed(browser) {
  return browser.tools.evaluate("document.querySelector('[data-control=pause]').getAttribute('aria-pressed')");
}

// Paused: the page says so and its picture stays the same for two seconds; then `goOn` lets the
// cave move again.
async function expectPausedUntil(browser, goOn) {
  await until('the page to say it is paused', async () => (await browser.status()) === pausedText, 5000);
  assert.equal(await pausePressed(browser), 'true', 'the Pause control does not show the pause');
  const first = await canvas(browser);
  await sleep(2000);
  assert.ok(first.equals(await canvas(browser)), 'the picture moved while paused');
  await goOn();
  await until('the cave to move on', async () => !first.equals(await canvas(browser)), 5000);
  assert.equal(await browser.status(), '');
  assert.equal(await pausePressed(browser), 'false');
}

// The page opened again in the same browser, with what it keeps in the browser's storage.
async function reload(browser) {
  await browser.tools.evaluate('window.beforeReload = true');
  await browser.tools.send('Page.reload');
  await until(
    'the first frame after the reload',
    () =>
      browser.tools.evaluate(
        "window.beforeReload === undefined && performance.getEntriesByName('first-frame').length > 0",
      ),
    30000,
  );
}

// Counts the tones the page starts, in place of the browser's own Web Audio.
const countedTones = `(() => {
  window.tonesStarted = 0;
  window.AudioContext = class {
    constructor() { this.currentTime = 0; this.destination = {}; this.state = 'running'; }
    resume() { return Promise.resolve(); }
    addEventListener() {}
    createOscillator() {
      return { frequency: {}, connect: (next) => next, start: () => ++window.tonesStarted, stop() {} };
    }
    createGain() { return { gain: {}, connect: (next) => next }; }
  };
})()`;

const scenarios = {
  // The Pause key holds the flight; a key that does nothing else lets it go on.
  async pauseKey(browser) {
    await browser.start('?fps=20');
    await browser.type('Pause');
    await expectPausedUntil(browser, () => browser.type('n'));
  },

  // On a touch screen the Pause control pauses, shows it, and goes on at its next tap.
  async pauseControl(browser) {
    await browser.start('?fps=20', { phone: screens.tablet });
    await browser.tap('Pause');
    await expectPausedUntil(browser, () => browser.tap('Pause'));
  },

  // A gamepad's Start is the Pause key, and goes on as it does.
  async padStart(browser) {
    await browser.start('?fps=20', { before: stubbedGamepads });
    const start = 9;
    const pressStart = async () => {
      await browser.tools.evaluate(`setTestPad([${start}])`);
      await sleep(200);
      await browser.tools.evaluate('setTestPad([])');
    };
    await pressStart();
    await expectPausedUntil(browser, pressStart);
  },

  // Hidden behind another tab the page pauses, and stays paused once shown until a key; with its
  // setting turned off (and remembered) it flies on.
  async hiddenPage(browser) {
    await browser.start('?fps=20');
    const other = await browser.openOtherTab();
    await browser.closeOtherTab(other);
    await expectPausedUntil(browser, () => browser.type('n'));

    await browser.tools.evaluate("document.getElementById('pause-when-hidden').click()");
    await reload(browser);
    const setting = "document.getElementById('pause-when-hidden').getAttribute('aria-pressed')";
    assert.equal(await browser.tools.evaluate(setting), 'false', 'the setting was not remembered');
    const again = await browser.openOtherTab();
    await browser.closeOtherTab(again);
    await sleep(300);
    assert.equal(await browser.status(), '', 'paused with the setting off');
    const before = await canvas(browser);
    await until('the cave to move', async () => !before.equals(await canvas(browser)), 5000);
  },

  // A beep starts a tone; with the sound button off none, and the choice is kept for the next visit.
  async soundOff(browser) {
    await browser.start('?fps=50', { before: countedTones });
    const tones = () => browser.tools.evaluate('window.tonesStarted');
    const beepAtPrompt = async () => {
      await browser.key('keyDown', 'Control');
      await browser.type('g');
      await browser.key('keyUp', 'Control');
      await sleep(500);
    };
    await browser.key('keyDown', 'ArrowUp');
    await until('the prompt', async () => (await browser.look()).text.some((l) => l.includes('Play again?')), 20000);
    await browser.key('keyUp', 'ArrowUp');
    await beepAtPrompt();
    const beeping = await tones();
    assert.ok(beeping >= 1, 'no tone with the sound on');

    await browser.tools.evaluate("document.getElementById('sound').click()");
    await beepAtPrompt();
    assert.equal(await tones(), beeping, 'a tone with the sound off');

    await reload(browser);
    const sound = "document.getElementById('sound').getAttribute('aria-pressed')";
    assert.equal(await browser.tools.evaluate(sound), 'false', 'the sound setting was not remembered');
  },
};

runScenario(scenarios, 'pause_test.js').catch((error) => {
  console.error(error);
  process.exit(1);
});
