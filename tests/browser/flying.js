'use strict';
// What the browser tests look for in a flight on the page: the ship's drift, the crash and the prompt,
// the flight on after an answer.

const { sleep, until } = require('./page_driver');

// The rows the ship moves between two looks this many frame times apart.
async function driftOver(browser, frames, frame_ms) {
  const before = (await browser.look()).ship[0];
  await sleep(frames * frame_ms);
  return (await browser.look()).ship[0] - before;
}

function showsText(picture, text) {
  return picture.text.some((line) => line.includes(text));
}

// Flies into the ceiling with whatever holds "up", until the prompt shows.
async function crashWith(browser, holdUp, letGo) {
  await holdUp();
  await until('the crash', async () => showsText(await browser.look(), 'GAME OVER!'), 20000);
  await letGo();
  await until('the prompt', async () => showsText(await browser.look(), 'Play again?(y/n)'), 5000);
}

// Flown on from the prompt, the ship is where it crashed and may well crash at once again: the cave
// scrolling on is what shows the answer was taken.
async function fliesOn(browser, answer) {
  const ceiling = (picture) => picture.text.slice(0, 8).join('\n');
  const atPrompt = ceiling(await browser.look());
  await answer();
  await until('the flight on', async () => ceiling(await browser.look()) !== atPrompt, 5000);
}

module.exports = { crashWith, driftOver, fliesOn, showsText };
