// The console's beep through Web Audio, while the player has the sound on. The browser lets it start
// only within one of the player's gestures: a key, a click or a touch's end starts it (or resumes it
// where the browser suspended it).

import { soundOn } from './settings.js';

const beepHz = 1193182 / 1331; // the PC speaker's timer divisor for the console beep
const beep_s = 0.5;

let audio = null;

function startSound() {
  if (audio === null) {
    audio = new AudioContext();
    audio.addEventListener('statechange', () => {
      if (audio.state === 'running') document.getElementById('sound-note').hidden = true;
    });
  }
  if (audio.state === 'suspended') audio.resume().catch(() => {});
}
for (const type of ['keydown', 'pointerup', 'touchend', 'click']) {
  window.addEventListener(type, startSound, { capture: true });
}

// Most browsers take a gamepad's press for no gesture: it is tried, and where the sound stays off the
// player is told what starts it.
export function startSoundFromPad() {
  startSound();
  setTimeout(() => {
    if (audio.state !== 'running') document.getElementById('sound-note').hidden = false;
  }, 300);
}

export function beep() {
  if (audio === null || !soundOn()) return; // no gesture yet: the browser allows no sound
  const tone = audio.createOscillator();
  const volume = audio.createGain();
  tone.type = 'square';
  tone.frequency.value = beepHz;
  volume.gain.value = 0.1;
  tone.connect(volume).connect(audio.destination);
  tone.start();
  tone.stop(audio.currentTime + beep_s);
}
