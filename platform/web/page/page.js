'use strict';
// The page's side of the game: it fetches the font, starts the program, hands it the keys, and shows
// its dots and its end. The program calls the methods of cavedartPage (platform/web/page_bridge.cpp).

const playArea = document.getElementById('screen');
const canvas = document.getElementById('dots');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');

// In the order of KeyAction (platform/physical_keys/physical_keyboard.hpp)
const keyAction = { press: 0, repeat: 1, release: 2 };
const beepHz = 1193182 / 1331;  // the PC speaker's timer divisor for the console beep
const beep_s = 0.5;

let host = 0;  // the program's host while it runs, 0 before and after
let wakeProgram = null;
let image = null;
let audio = null;
let locksKnown = false;

const cavedartPage = {
  font: null,
  beforeStart: Promise.resolve(true),

  wait(timeout_ms) {
    return new Promise((resolve) => {
      let timer = null;
      let refresh = null;
      if (timeout_ms >= 0) {
        timer = setTimeout(wake, timeout_ms);
        // A touch on the controls can hold a timer back by a frame or two of the game, and the frames
        // after it then come in a burst the screen never shows; the screen's refresh is not held back.
        const due_ms = performance.now() + timeout_ms;
        const look = () => {
          if (performance.now() >= due_ms) wake();
          else refresh = requestAnimationFrame(look);
        };
        refresh = requestAnimationFrame(look);
      }
      wakeProgram = () => {
        clearTimeout(timer);
        cancelAnimationFrame(refresh);
        resolve();
      };
    });
  },

  attach(attached) {
    host = attached;
    locksKnown = false;
  },

  // The play area's pixels as the program drew them; the canvas holds the picture's part, from (left, top).
  putPixels(buffer, address, width, height, left, top, x, y, w, h) {
    if (image === null || image.data.buffer !== buffer || image.data.byteOffset !== address || image.width !== width ||
        image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(buffer, address, width * height * 4), width, height);
    }
    context.putImageData(image, -left, -top, x, y, w, h);
    if (performance.getEntriesByName('first-frame').length === 0) performance.mark('first-frame');
  },

  size() {
    return { width: playArea.clientWidth, height: playArea.clientHeight };
  },

  // A canvas pixel to a CSS pixel, as the program drew them: the browser stretches nothing.
  placeCanvas(x, y, w, h) {
    canvas.width = w;
    canvas.height = h;
    Object.assign(canvas.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
  },

  beep() {
    if (audio === null) return;  // no key yet: the browser allows no sound
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = beepHz;
    volume.gain.value = 0.1;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + beep_s);
  },

  ended(status) {
    showEnd(`The game has ended: ${howItEnded(status)} (exit status ${status}).`);
  },

  failed(message) {
    showEnd(`The game cannot run: ${message}.`);
  },
};

function wake() {
  const resolve = wakeProgram;
  wakeProgram = null;
  if (resolve !== null) resolve();
}

// The exit status in words, as the README lists them.
function howItEnded(status) {
  if (status === 0) return 'you stopped it';
  if (status === 1) return 'a run-time error stopped it';
  if (status === 130) return 'Ctrl-C broke it off at the prompt';
  if (status > 128) return `signal ${status - 128} stopped it`;
  return 'it could not go on';
}

function showEnd(text) {
  statusLine.textContent = text + ' ';
  const again = document.createElement('button');
  again.textContent = 'Play again';
  again.addEventListener('click', () => {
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

// The browser allows sound only after the player's first key or touch.
function startSound() {
  if (audio === null) audio = new AudioContext();
}

function onKey(event, action) {
  // A phone's keyboard names no physical key: what it types comes through the typing field
  if (host === 0 || event.code === '') return;
  // No browser shortcut while the game has the focus: every key is the game's.
  event.preventDefault();
  startSound();
  if (!locksKnown) {
    Module.ccall('cavedart_locks', null, ['number', 'number', 'number'],
                 [host, event.getModifierState('CapsLock'), event.getModifierState('NumLock')]);
    locksKnown = true;
  }
  Module.ccall('cavedart_key', null, ['number', 'string', 'number', 'number'],
               [host, event.code, action, action === keyAction.release ? 0 : typedText(event)]);
  wake();
}

function onFocusLost() {
  if (host === 0) return;
  Module.ccall('cavedart_focus_lost', null, ['number'], [host]);
  locksKnown = false;
  wake();
}

window.addEventListener('keydown', (event) => onKey(event, event.repeat ? keyAction.repeat : keyAction.press));
window.addEventListener('keyup', (event) => onKey(event, keyAction.release));
window.addEventListener('blur', onFocusLost);
document.addEventListener('visibilitychange', () => {
  if (document.hidden) onFocusLost();
});
window.addEventListener('resize', wake);

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onAbort: (reason) => cavedartPage.failed(`it stopped (${reason})`),
};

fetch('font.psf')
  .then((response) => {
    if (!response.ok) throw new Error(`font.psf: ${response.status} ${response.statusText}`);
    return response.arrayBuffer();
  })
  .then((bytes) => {
    cavedartPage.font = new Uint8Array(bytes);
    // A recorded flight the page was opened to replay is read first (flights.js)
    return cavedartPage.beforeStart;
  })
  .then((start) => {
    if (!start) return;
    const program = document.createElement('script');
    program.src = 'cavedart.js';
    document.body.append(program);
    playArea.focus();
  })
  .catch((error) => {
    // Browsers fetch nothing for a page opened as a file: it needs a web server, even a local one
    const hint = location.protocol === 'file:' ? '; serve the folder over http, as scripts/web.sh does' : '';
    cavedartPage.failed(`cannot load the font (${error.message})${hint}`);
  });
