// The page's controls for a player without a keyboard: the on-screen buttons (touch, pen or mouse),
// the phone's own keyboard through a hidden field, and gamepads, polled once a frame. Each turns its
// events into the program's calls (app/web_main.cpp); the program makes them physical keys, with the
// PC's typematic for a held one (keyboard/controls/).

import * as program from './program.js';
import { startSoundFromPad } from './sound.js';

// In the order of Control (keyboard/controls/controls.hpp)
const controlIndex = { up: 0, down: 1, left: 2, right: 3, escape: 4, enter: 5, yes: 6, no: 7, pause: 8 };
// In the order of KeyAction (keyboard/physical_keys/physical_keyboard.hpp)
const keyAction = { press: 0, release: 2 };

function toProgram(name, types, values) {
  if (!program.running()) return;
  program.call(name, types, values);
}

// The on-screen buttons: each pointer (finger, pen, mouse) holds the control it is on.
function setUpButtons(controlsArea) {
  // The control each pointer holds now, by its pointerId: several fingers hold several at once.
  const pointersHolding = new Map();
  // The pointers that went down on a control and are down still, on a control or between them.
  const pointersDown = new Set();

  function holdWith(pointer, control, button) {
    const held = pointersHolding.get(pointer);
    if (held === button) return;
    if (held) held.classList.remove('held');
    if (button) {
      pointersHolding.set(pointer, button);
      button.classList.add('held');
    } else {
      pointersHolding.delete(pointer);
    }
    toProgram('cavedart_hold', ['number', 'number'], [pointer, button ? 1 << controlIndex[control] : 0]);
  }

  for (const button of controlsArea.querySelectorAll('[data-control]')) {
    const control = button.dataset.control;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      // A touch keeps to the control it began on unless let go: then a finger that slides off lets go
      if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
      pointersDown.add(event.pointerId);
      program.watchRefresh(true);
      holdWith(event.pointerId, control, button);
    });
    // A finger that slides onto another control holds that one: it left the one before first
    button.addEventListener('pointerenter', (event) => {
      if (pointersDown.has(event.pointerId)) holdWith(event.pointerId, control, button);
    });
    button.addEventListener('pointerleave', (event) => {
      if (pointersHolding.get(event.pointerId) === button) holdWith(event.pointerId, control, null);
    });
  }
  // Let go anywhere, the pointer holds nothing
  for (const type of ['pointerup', 'pointercancel']) {
    window.addEventListener(type, (event) => {
      if (!pointersDown.delete(event.pointerId)) return;
      program.watchRefresh(pointersDown.size > 0);
      const held = pointersHolding.get(event.pointerId);
      if (held) holdWith(event.pointerId, held.dataset.control, null);
    });
  }
  controlsArea.addEventListener('contextmenu', (event) => event.preventDefault());
}

// The answers at the prompt: each typed as its key and Enter, at the press, since a second finger's
// tap while another holds an arrow makes no click; a keyboard's Enter or Space on one clicks it.
function setUpAnswers(answers, playArea) {
  for (const button of answers.querySelectorAll('[data-answer]')) {
    const answer = () => {
      for (const control of [button.dataset.answer, 'enter']) {
        toProgram('cavedart_type_control', ['number'], [controlIndex[control]]);
      }
      playArea.focus();
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      answer();
    });
    button.addEventListener('click', (event) => {
      if (event.detail === 0) answer();
    });
  }
}

// The phone's own keyboard: what it types into the hidden field becomes key presses, and the field
// stays empty.
function setUpTyping(typingField, playArea) {
  function tapKey(code) {
    toProgram('cavedart_key', ['string', 'number', 'number'], [code, keyAction.press, 0]);
    toProgram('cavedart_key', ['string', 'number', 'number'], [code, keyAction.release, 0]);
    // The answer is given: the phone's keyboard closes, and the game's keys go to the game again
    if (code === 'Enter') playArea.focus();
  }

  function typeText(text) {
    for (const character of text || '') toProgram('cavedart_type', ['number'], [character.codePointAt(0)]);
  }

  document.getElementById('keyboard').addEventListener('click', () => typingField.focus());
  typingField.addEventListener('beforeinput', (event) => {
    if (event.isComposing) return; // typed once the composition ends
    if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText') typeText(event.data);
    else if (event.inputType === 'deleteContentBackward') tapKey('Backspace');
    else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') tapKey('Enter');
    event.preventDefault();
  });
  typingField.addEventListener('compositionend', (event) => {
    typeText(event.data);
    typingField.value = '';
  });
  typingField.addEventListener('input', (event) => {
    if (!event.isComposing) typingField.value = '';
  });
  // A phone's keyboard names its Enter and Backspace but gives no physical key for them
  typingField.addEventListener('keydown', (event) => {
    if (event.code !== '' || !['Enter', 'Backspace'].includes(event.key)) return;
    event.preventDefault();
    tapKey(event.key);
  });
}

// Gamepads: each one's playing buttons and left stick, sent when they change; one that has gone
// reads as nothing held. They are polled a frame at a time only while one is there, so that a page
// without a pad sleeps between its events.
function setUpPads() {
  const padsRead = new Map();
  let polling = false;

  function sendPad(index, reading) {
    toProgram('cavedart_pad', ['number', 'number', 'number', 'number'], [index, ...reading]);
  }

  function pollPads() {
    const pads = [...(navigator.getGamepads ? navigator.getGamepads() : [])].filter((pad) => pad && pad.connected);
    polling = pads.length > 0 || padsRead.size > 0;
    if (polling) requestAnimationFrame(pollPads);
    if (!program.running()) return;
    const present = new Set();
    for (const pad of pads) {
      present.add(pad.index);
      let buttons = 0;
      pad.buttons.forEach((button, index) => {
        if (button.pressed && index < 31) buttons |= 1 << index;
      });
      const reading = [buttons, pad.axes[0] || 0, pad.axes[1] || 0];
      if (String(reading) === String(padsRead.get(pad.index))) continue;
      if (buttons & ~(padsRead.get(pad.index)?.[0] ?? 0)) startSoundFromPad();
      padsRead.set(pad.index, reading);
      sendPad(pad.index, reading);
    }
    for (const index of padsRead.keys()) {
      if (present.has(index)) continue;
      padsRead.delete(index);
      sendPad(index, [0, 0, 0]);
    }
  }

  function startPolling() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(pollPads);
  }
  window.addEventListener('gamepadconnected', startPolling);
  startPolling(); // a pad the browser already shows
}

// The on-screen controls show on a touch screen, and elsewhere when asked for.
function setUpShowing(playArea) {
  const touchScreen = matchMedia('(pointer: coarse)');
  let controlsAsked = false;

  function showControls() {
    document.body.classList.toggle('touch', touchScreen.matches || controlsAsked);
    program.wake(); // the picture's place has changed
  }
  touchScreen.addEventListener('change', showControls);
  document.getElementById('show-controls').addEventListener('click', () => {
    controlsAsked = !controlsAsked;
    showControls();
    playArea.focus();
  });
  showControls();
}

// Where a low turned screen leaves the words and their buttons a line, a control opens them over the
// picture, and closes them again; at the press, as the answers, for a finger still on an arrow.
function setUpMore(playArea) {
  const more = document.getElementById('more');
  const turnOver = () => {
    const open = more.getAttribute('aria-expanded') !== 'true';
    more.setAttribute('aria-expanded', String(open));
    if (!open) playArea.focus();
  };
  more.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    turnOver();
  });
  more.addEventListener('click', (event) => {
    if (event.detail === 0) turnOver();
  });
}

// Sets up every control; what the program's bridge calls of them.
export function setUpControls(playArea) {
  const answers = document.getElementById('answers');
  setUpButtons(document.getElementById('controls'));
  setUpAnswers(answers, playArea);
  setUpTyping(document.getElementById('typing'), playArea);
  setUpPads();
  setUpShowing(playArea);
  setUpMore(playArea);
  const pauseButton = document.querySelector('[data-control=pause]');
  return {
    awaitKeys(waiting) {
      answers.hidden = !waiting;
    },
    showPaused(paused) {
      pauseButton.setAttribute('aria-pressed', String(paused));
    },
  };
}
