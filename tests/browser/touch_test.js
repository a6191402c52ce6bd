'use strict';
// The browser tests of the page as a touch player holds it, one scenario a run: node touch_test.js SCENARIO.

const assert = require('assert/strict');
const { runScenario, sleep, until } = require('./page_driver');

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

// The pictures a second the page showed while `steer` took its turns on "Down" and "Up".
async function picturesASecond(browser, steer) {
  await browser.tools.evaluate('window.pictureTimes = []');
  for (let turn = 0; turn < 28; ++turn) await steer(turn % 2 === 0 ? 'Down' : 'Up');
  const times = await browser.tools.evaluate('window.pictureTimes');
  return (1000 * (times.length - 1)) / (times[times.length - 1] - times[0]);
}

const scenarios = {
  // Steered by fingers on the arrows the page keeps the pace it keeps for keys.
  async touchPace(browser) {
    await browser.start('', { phone: true });
    await browser.tools.evaluate(timePictures);
    const turn_ms = 140;
    const keys = await picturesASecond(browser, async (arrow) => {
      await browser.key('keyDown', `Arrow${arrow}`);
      await sleep(turn_ms);
      await browser.key('keyUp', `Arrow${arrow}`);
    });
    const fingers = await picturesASecond(browser, async (arrow) => {
      await browser.touch(1, arrow);
      await sleep(turn_ms);
      await browser.lift(1);
    });
    console.log(`pictures a second: keys ${keys.toFixed(2)}, fingers ${fingers.toFixed(2)}`);
    assert.ok(Math.abs(fingers / keys - 1) <= 0.03,
              `${fingers.toFixed(2)} pictures a second steered by fingers, ${keys.toFixed(2)} by keys`);
  },
};

runScenario(scenarios, 'touch_test.js').catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
