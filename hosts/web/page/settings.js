// The player's settings that the page keeps in the browser's storage from one visit to the next: the
// sound on or off, and whether the game pauses when the page is hidden. Each is a button that shows
// its state (aria-pressed) and turns it over.

function stored(key, otherwise) {
  try {
    const value = localStorage.getItem(key);
    return value === null ? otherwise : value === 'on';
  } catch {
    return otherwise; // storage the browser does not allow (a private window, a file: page)
  }
}

function store(key, on) {
  try {
    localStorage.setItem(key, on ? 'on' : 'off');
  } catch {
    // kept for this visit only
  }
}

// The setting kept under `key` (on when nothing is kept), shown and turned over by `button`.
function setting(key, button, changed = () => {}) {
  let on = stored(key, true);
  const show = () => button.setAttribute('aria-pressed', String(on));
  button.addEventListener('click', () => {
    on = !on;
    store(key, on);
    show();
    changed(on);
  });
  show();
  return () => on;
}

export const soundOn = setting('cavedart.sound', document.getElementById('sound'));
export const pauseWhenHidden = setting('cavedart.pause-when-hidden', document.getElementById('pause-when-hidden'));
