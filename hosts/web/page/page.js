// The page's side of the game: it fetches the font, starts the program, hands it the keys, and shows
// its dots and its end. The program calls the methods of `page` (hosts/web/page_bridge.cpp).

import * as program from './program.js';
import { beep } from './sound.js';
import { setUpControls } from './controls.js';
import * as flights from './flights.js';
import { pauseWhenHidden } from './settings.js';

const playArea = document.getElementById('screen');
const canvas = document.getElementById('dots');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');

// In the order of KeyAction (keyboard/physical_keys/physical_keyboard.hpp)
const keyAction = { press: 0, repeat: 1, release: 2 };

let image = null;
let locksKnown = false;
let drawn = false;
// The play area's size, as the program asks for it every frame: read when it changes, not each time
let playAreaSize = { width: playArea.clientWidth, height: playArea.clientHeight };
new ResizeObserver(() => {
  playAreaSize = { width: playArea.clientWidth, height: playArea.clientHeight };
  program.wake();
}).observe(playArea);

const controls = setUpControls(playArea);

const page = {
  font: null,
  flightToReplay: null,
  wait: program.wait,

  attach(attached) {
    program.attach(attached);
    locksKnown = false;
  },

  // The play area's pixels as the program drew them; the canvas holds the picture's part, from (left, top).
  putPixels(buffer, address, width, height, left, top, x, y, w, h) {
    const { data } = image ?? {};
    if (data?.buffer !== buffer || data.byteOffset !== address || image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(buffer, address, width * height * 4), width, height);
    }
    context.putImageData(image, -left, -top, x, y, w, h);
    if (!drawn) performance.mark('first-frame');
    drawn = true;
  },

  size() {
    return playAreaSize;
  },

  // A canvas pixel to a CSS pixel, as the program drew them: the browser stretches nothing.
  placeCanvas(x, y, w, h) {
    canvas.width = w;
    canvas.height = h;
    Object.assign(canvas.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
  },

  beep,

  showPaused(paused) {
    controls.showPaused(paused);
    statusLine.textContent = paused ? 'Paused: a key goes on' : '';
  },

  recorded: flights.recorded,
  keepLastGame: flights.keepLastGame,
  keepLongest: flights.keepLongest,

  // The game waits for a typed key: a flight has ended (or the game is at its last prompt), and what
  // it recorded is kept once the program is in its wait
  awaitKeys(waiting) {
    controls.awaitKeys(waiting);
    if (waiting) setTimeout(program.keepRecording, 0);
  },

  ended(status) {
    flights.keepLastGame();
    showEnd(`The game has ended: ${howItEnded(status)} (exit status ${status}).`);
    if (flights.replaying()) flights.offerAfterReplay(statusLine);
  },

  failed(message) {
    showEnd(`The game cannot run: ${message}.`);
  },
};

// The exit status in words, as the README lists them.
function howItEnded(status) {
  if (status === 0) return 'you stopped it';
  if (status === 1) return 'a run-time error stopped it';
  if (status === 130) return 'Ctrl-C broke it off at the prompt';
  if (status > 128) return `signal ${status - 128} stopped it`;
  return 'it could not go on';
}

function showEnd(text) {
  document.body.classList.add('ended');
  statusLine.textContent = text + ' ';
  const again = document.createElement('button');
  again.textContent = 'Play again';
  // Only a tap that began on it: the one that ended the game may end where this comes
  let pressed = false;
  again.addEventListener('pointerdown', () => (pressed = true));
  again.addEventListener('click', (event) => {
    if (!pressed && event.detail !== 0) return;
    // A page that never drew was refused its address: the next game takes the default pace
    const address = new URL(location.href);
    if (performance.getEntriesByName('first-frame').length === 0) address.searchParams.delete('fps');
    if (address.href === location.href) location.reload();
    else location.assign(address.href);
  });
  statusLine.append(again);
  again.focus();
}

// The character the layout typed, as one code point; 0 for a key without one ("Shift", "F1").
function typedText(event) {
  const characters = [...event.key];
  return characters.length === 1 ? characters[0].codePointAt(0) : 0;
}

function onKey(event, action) {
  // A phone's keyboard names no physical key: what it types comes through the typing field
  if (!program.running() || event.code === '') return;
  // No browser shortcut while the game has the focus: every key is the game's.
  event.preventDefault();
  if (!locksKnown) {
    program.call(
      'cavedart_locks',
      ['number', 'number'],
      [event.getModifierState('CapsLock'), event.getModifierState('NumLock')],
    );
    locksKnown = true;
  }
  program.call(
    'cavedart_key',
    ['string', 'number', 'number'],
    [event.code, action, action === keyAction.release ? 0 : typedText(event)],
  );
}

function onFocusLost() {
  if (!program.running()) return;
  program.call('cavedart_focus_lost', [], []);
  locksKnown = false;
}

window.addEventListener('keydown', (event) => onKey(event, event.repeat ? keyAction.repeat : keyAction.press));
window.addEventListener('keyup', (event) => onKey(event, keyAction.release));
window.addEventListener('blur', onFocusLost);
// A page hidden may be closed, or its browser ended, without a word more
document.addEventListener('visibilitychange', () => {
  if (!document.hidden) return;
  onFocusLost();
  program.keepRecording();
  if (program.running() && pauseWhenHidden()) program.call('cavedart_page_hidden', [], []);
});
// The picture's box changes with the window, a phone turned, or the words around it
new ResizeObserver(() => program.wake()).observe(playArea);
window.addEventListener('pagehide', program.keepRecording);

// Kept for playing offline where the browser allows it (https, or a server on this machine); the
// worker is checked past the HTTP cache, so that a new version on the host is found at the next visit
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('service_worker.js', { updateViaCache: 'none' }).catch(() => {});
}

async function fontBytes() {
  const response = await fetch('font.psf');
  if (!response.ok) throw new Error(`font.psf: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

async function startGame() {
  // A recorded flight the page was opened to replay is read while the font comes
  const linkedFlight = flights.linkedFlight();
  try {
    page.font = await fontBytes();
  } catch (error) {
    // Browsers fetch nothing for a page opened as a file: it needs a web server, even a local one
    const hint = location.protocol === 'file:' ? '; serve the folder over http, as scripts/web.sh does' : '';
    page.failed(`cannot load the font (${error.message})${hint}`);
    return;
  }
  const linked = await linkedFlight;
  if (linked.problem) {
    page.failed(`the recording in the address cannot be read (${linked.problem})`);
    return;
  }
  page.flightToReplay = linked.text;
  playArea.focus();
  await program.start(page, page.failed);
}

startGame();
