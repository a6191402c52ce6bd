// The console's beep through Web Audio, which the browser allows only after the player's first key
// or touch, and only while the player has the sound on.

import { soundOn } from './settings.js';

const beepHz = 1193182 / 1331; // the PC speaker's timer divisor for the console beep
const beep_s = 0.5;

let audio = null;

export function startSound() {
  if (audio === null) audio = new AudioContext();
}

export function beep() {
  if (audio === null || !soundOn()) return; // no key yet: the browser allows no sound
  const tone = audio.createOscillator();
  const volume = audio.createGain();
  tone.type = 'square';
  tone.frequency.value = beepHz;
  volume.gain.value = 0.1;
  tone.connect(volume).connect(audio.destination);
  tone.start();
  tone.stop(audio.currentTime + beep_s);
}
