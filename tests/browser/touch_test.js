'use strict';
// The browser tests of the page as a touch player holds it, one scenario a run: node touch_test.js SCENARIO.

const assert = require('assert/strict');
const { runScenario, screens, sleep, stubbedGamepads, until } = require('./page_driver');
const { crashWith, driftOver, fliesOn } = require('./flying');

// The pictures the page shows, by when each came: a refresh of the screen shows at most one, however
// many frames were drawn since the one before.
const timePictures = `(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let drawn = false;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    drawn = true;
    return put.apply(this, arguments);
  };
  window.pictureTimes = [];
  const look = (time) => {
    if (drawn) pictureTimes.push(time);
    drawn = false;
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
})()`;

// The pictures the page showed while `steer` took its turns on "Down" and "Up", and the time they took.
async function picturesShown(browser, steer) {
  await browser.tools.evaluate('window.pictureTimes = []');
  for (let turn = 0; turn < 8; ++turn) await steer(turn % 2 === 0 ? 'Down' : 'Up');
  const times = await browser.tools.evaluate('window.pictureTimes');
  return { pictures: times.length - 1, ms: times[times.length - 1] - times[0] };
}

// The page's AudioContext under a phone's rule (which headless Chromium does not keep): it runs only
// where made or resumed within a gesture of the player; and the context's state kept as each tone starts.
const phoneAudio = `(() => {
  window.toneStates = [];
  window.AudioContext = class extends AudioContext {
    constructor() {
      super();
      this.allowed = navigator.userActivation.isActive;
    }
    get state() {
      return this.allowed ? super.state : 'suspended';
    }
    resume() {
      if (!this.allowed && navigator.userActivation.isActive) {
        this.allowed = true;
        this.dispatchEvent(new Event('statechange'));
      }
      return super.resume();
    }
    createOscillator() {
      const tone = super.createOscillator();
      const start = tone.start.bind(tone);
      tone.start = (...when) => {
        toneStates.push(this.state);
        return start(...when);
      };
      return tone;
    }
  };
})();`;

const scenarios = {
  // Steered by fingers on the arrows the page keeps the pace it keeps for keys.
  async touchPace(browser) {
    await browser.start('', { phone: true });
    await browser.tools.evaluate(timePictures);
    const turn_ms = 140;
    const steerers = {
      keys: async (arrow) => {
        await browser.key('keyDown', `Arrow${arrow}`);
        await sleep(turn_ms);
        await browser.key('keyUp', `Arrow${arrow}`);
      },
      fingers: async (arrow) => {
        await browser.touch(1, arrow);
        await sleep(turn_ms);
        await browser.lift(1);
      },
    };
    // In turns, so that what else the machine does slows both alike
    const shown = { keys: { pictures: 0, ms: 0 }, fingers: { pictures: 0, ms: 0 } };
    for (let round = 0; round < 4; ++round) {
      for (const [name, steer] of Object.entries(steerers)) {
        const { pictures, ms } = await picturesShown(browser, steer);
        shown[name].pictures += pictures;
        shown[name].ms += ms;
      }
    }
    const [keys, fingers] = [shown.keys, shown.fingers].map(({ pictures, ms }) => (1000 * pictures) / ms);
    console.log(`pictures a second: keys ${keys.toFixed(2)}, fingers ${fingers.toFixed(2)}`);
    // A busy machine makes a frame late now and then, under keys and fingers alike: only fingers slower
    // than keys is the fault
    assert.ok(
      fingers >= 0.97 * keys,
      `${fingers.toFixed(2)} pictures a second steered by fingers, ${keys.toFixed(2)} by keys`,
    );
  },

  // A game played by touch alone beeps aloud: the first touch starts the sound. A gamepad's press
  // cannot start it in this browser: the page says so, and a touch then starts it.
  async soundForEveryPlayer(browser) {
    await browser.start('?fps=50', { phone: screens.tablet, before: phoneAudio });
    await crashWith(
      browser,
      () => browser.touch(1, 'Up'),
      () => browser.lift(1),
    );
    // An arrow is no key of the answer's line: it beeps
    await browser.tap('Up');
    const states = await until('the beep', () => browser.tools.evaluate('toneStates.length > 0 && toneStates'), 5000);
    assert.ok(
      states.every((state) => state === 'running'),
      `the touch player's beeps, with the sound ${states.join(', ')}`,
    );
    await browser.stop();

    await browser.start('?fps=50', { phone: true, before: phoneAudio + stubbedGamepads });
    const noteShown = () => browser.tools.evaluate("!document.getElementById('sound-note').hidden");
    assert.equal(await noteShown(), false);
    await browser.tools.evaluate('setTestPad([12])');
    await until('the note that a pad cannot start the sound', noteShown, 5000);
    await browser.tools.evaluate('setTestPad([])');
    await browser.tap('Down');
    await until('the note to go once the sound runs', async () => !(await noteShown()), 5000);
  },

  // On every screen a player may hold, every button and link is a thumb's size, in view (the words'
  // once scrolled to) and on top; the footer's all shown, or a tap away on a control that shows them
  // without covering the answers; upright the arrows are at the bottom, turned a line says what they
  // are; the picture keeps its size at the prompt.
  async layouts(browser) {
    const buttonsShown = `(() => [...document.querySelectorAll('button, a')]
      .filter((button) => button.checkVisibility({ visibilityProperty: true }))
      .map((button) => {
        button.scrollIntoView({ block: 'nearest' });
        const box = button.getBoundingClientRect();
        const inView = box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
        const onTop = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2) === button;
        return { name: button.textContent, ok: inView && onTop && box.width >= 48 && box.height >= 48 };
      })
      .filter(({ ok }) => !ok)
      .map(({ name }) => name))()`;
    // (but the one that shows the on-screen controls, which a touch screen shows without asking)
    const footerHidden = `[...document.querySelectorAll('footer :is(button, a):not(#show-controls)')]
      .filter((control) => !control.checkVisibility({ visibilityProperty: true }))
      .map((control) => control.textContent.trim())`;
    const footerOpener = `[...document.querySelectorAll('[aria-controls]')]
      .find((control) => document.getElementById(control.getAttribute('aria-controls')) === document.querySelector('footer'))
      ?.textContent`;
    const canvasBox = "JSON.stringify(document.getElementById('dots').getBoundingClientRect())";
    for (const [name, screen] of Object.entries(screens)) {
      await browser.start('?fps=50', { phone: screen });
      assert.deepEqual(await browser.tools.evaluate(buttonsShown), [], `${name}: buttons small, cut off or covered`);
      const place = await browser.tools.evaluate(`(() => {
        const arrows = document.getElementById('arrows').getBoundingClientRect();
        const line = document.getElementById('touch-line');
        return { arrowsBottom: arrows.bottom / innerHeight, lines: line.offsetHeight / parseFloat(getComputedStyle(line).lineHeight) };
      })()`);
      if (screen.height > screen.width)
        assert.ok(place.arrowsBottom > 0.95, `${name}: the arrows are not at the bottom`);
      else if (screen.height <= 600)
        assert.equal(Math.round(place.lines), 1, `${name}: no line says what the controls are`);
      const flying = await browser.tools.evaluate(canvasBox);
      await browser.touch(1, 'Up');
      await until('the prompt', () => browser.tools.evaluate("!document.getElementById('answers').hidden"), 20000);
      await sleep(100);
      assert.equal(await browser.tools.evaluate(canvasBox), flying, `${name}: the picture changed at the prompt`);
      assert.deepEqual(await browser.tools.evaluate(buttonsShown), [], `${name}: at the prompt`);
      const hidden = await browser.tools.evaluate(footerHidden);
      if (hidden.length > 0) {
        const opener = await browser.tools.evaluate(footerOpener);
        assert.ok(opener, `${name}: no control shows ${hidden.join(', ')}`);
        await browser.tap(opener);
        assert.deepEqual(await browser.tools.evaluate(footerHidden), [], `${name}: "${opener}" tapped`);
        assert.deepEqual(await browser.tools.evaluate(buttonsShown), [], `${name}: "${opener}" tapped`);
        await browser.tap(opener);
        assert.deepEqual(await browser.tools.evaluate(footerHidden), hidden, `${name}: "${opener}" tapped again`);
      }
      await browser.stop();
    }
  },

  // As assistive technology reads the page, held either way and beside a mouse: a main landmark, a
  // heading, every button named as it reads (arrows drawn as symbols aside), and zoom allowed.
  async accessible(browser) {
    for (const [name, phone] of [
      ['upright', screens.phone],
      ['turned', screens.turnedPhone],
      ['with a mouse', false],
    ]) {
      await browser.start('?fps=50', { phone });
      const { nodes } = await browser.tools.send('Accessibility.getFullAXTree');
      const shown = nodes.filter((node) => !node.ignored);
      const roles = new Set(shown.map((node) => node.role?.value));
      assert.ok(roles.has('main') && roles.has('heading'), `${name}: no main landmark or no heading`);
      const misnamed = [];
      for (const button of shown.filter((node) => node.role?.value === 'button')) {
        const { object } = await browser.tools.send('DOM.resolveNode', { backendNodeId: button.backendDOMNodeId });
        const { result } = await browser.tools.send('Runtime.callFunctionOn', {
          objectId: object.objectId,
          functionDeclaration: 'function () { return this.innerText.trim(); }',
          returnByValue: true,
        });
        const text = result.value;
        if (/[\p{L}\p{N}]/u.test(text) && !button.name.value.toLowerCase().includes(text.toLowerCase())) {
          misnamed.push(`"${button.name.value}" reads "${text}"`);
        }
      }
      assert.deepEqual(misnamed, [], `${name}: buttons named otherwise than they read`);
      const viewport = await browser.tools.evaluate("document.querySelector('meta[name=viewport]').content");
      assert.doesNotMatch(viewport, /user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*[1-4](\.|,|$)/, 'zoom is refused');
      await browser.stop();
    }
  },

  // A thumb slid from one arrow onto the next holds the one it is on.
  async slideAcross(browser) {
    const frame_ms = 200;
    await browser.start(`?fps=${1000 / frame_ms}`, { phone: screens.tablet });
    await browser.touch(1, 'Down');
    await sleep(2 * frame_ms);
    await browser.slide(1, 'Up');
    await sleep(frame_ms);
    assert.ok((await driftOver(browser, 3, frame_ms)) <= -2, 'the ship does not climb with the thumb on "Up"');
    await browser.lift(1);
  },

  // A finger holds an arrow while another answers the prompt, as a keyboard player holds a key.
  async answerWhileHolding(browser) {
    await browser.start('?fps=50', { phone: screens.tablet });
    await crashWith(
      browser,
      () => browser.touch(1, 'Up'),
      async () => {},
    );
    await fliesOn(browser, async () => {
      await browser.touch(2, 'Fly on');
      await browser.lift(2);
    });
    await browser.lift(1);
  },

  // After "End" the words and the control to play again are in view and on top, on a phone held either
  // way and turned after the end, and a tap on it starts a new game.
  async noDeadEnd(browser) {
    const ways = [
      { name: 'turned', held: screens.turnedPhone },
      { name: 'upright, then turned', held: screens.phone, turned: screens.turnedPhone },
      { name: 'turned, then upright', held: screens.turnedPhone, turned: screens.phone },
    ];
    for (const { name, held, turned } of ways) {
      await browser.start('?fps=50', { phone: held });
      await browser.touch(1, 'Up');
      await until('the prompt', () => browser.tools.evaluate("!document.getElementById('answers').hidden"), 20000);
      await browser.lift(1);
      await browser.tap('End');
      await until('the end', () => browser.status(), 5000);
      if (turned) await browser.turnTo(turned);
      // Each of them whole in the window, and the element at its middle that element itself
      const shown = await browser.tools.evaluate(`(() => {
        const status = document.getElementById('status');
        const words = document.createRange();
        words.selectNodeContents(status.firstChild);
        const onTop = (box, element) => box.left >= 0 && box.top >= 0 && box.right <= innerWidth &&
          box.bottom <= innerHeight && document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2) === element;
        const again = status.querySelector('button');
        return { words: onTop(words.getClientRects()[0], status), again: onTop(again.getBoundingClientRect(), again) };
      })()`);
      assert.deepEqual(shown, { again: true, words: true }, `${name}: the end is not in view and on top`);
      await browser.tap('Play again');
      await until(
        'the new game',
        async () => {
          try {
            return (
              (await browser.status()) === '' &&
              (await browser.tools.evaluate("performance.getEntriesByName('first-frame').length > 0"))
            );
          } catch {
            return false; // the old page has gone and the new one is not there yet
          }
        },
        10000,
      );
      await browser.stop();
    }
  },
};

runScenario(scenarios, 'touch_test.js').catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
