// The program, cavedart.js and its wasm, as the page sees it: started once with the page's side of
// the bridge (hosts/web/page_bridge.cpp calls its methods), woken from its waits, and called with
// what the player does while its host is attached.

let program = null;
let host = 0; // the program's host while it runs, 0 before and after
let wakeProgram = null;

export function attach(attached) {
  host = attached;
}

export function running() {
  return host !== 0;
}

// Ends the program's wait early: a key, a lost focus or a new size is there for it.
export function wake() {
  const resolve = wakeProgram;
  wakeProgram = null;
  if (resolve !== null) resolve();
}

// A touch on the controls can hold a timer back by a frame or two of the game, and the frames after
// it then come in a burst the screen never shows; the screen's refresh is not held back. While a
// pointer is down on the controls a wait looks at each refresh too; otherwise its timer alone wakes
// it, since a look at every refresh keeps the browser drawing frames the game has not changed.
let due_ms = null; // when the wait under way ends; none when it has no end or none is under way
let refresh = null;
let refreshWatched = false;

function look() {
  refresh = null;
  if (performance.now() >= due_ms) wake();
  else refresh = requestAnimationFrame(look);
}

export function watchRefresh(watched) {
  refreshWatched = watched;
  if (watched && refresh === null && due_ms !== null) refresh = requestAnimationFrame(look);
}

// The program's wait: `timeout_ms` long, for ever when negative, or until woken.
export function wait(timeout_ms) {
  return new Promise((resolve) => {
    let timer = null;
    if (timeout_ms >= 0) {
      timer = setTimeout(wake, timeout_ms);
      due_ms = performance.now() + timeout_ms;
      if (refreshWatched) refresh = requestAnimationFrame(look);
    }
    wakeProgram = () => {
      clearTimeout(timer);
      if (refresh !== null) cancelAnimationFrame(refresh);
      refresh = null;
      due_ms = null;
      resolve();
    };
  });
}

// Calls the program's exported function `name` with the attached host first; nothing while none is.
export function call(name, types, values) {
  if (host === 0) return;
  program.ccall(name, null, ['number', ...types], [host, ...values]);
  wake();
}

// The program keeps what it has recorded (it calls the page's keepLastGame and keepLongest back).
export function keepRecording() {
  if (host !== 0) program.ccall('cavedart_keep_recording', null, [], []);
}

// Loads and runs the program; `page` is what its bridge calls, `failed` hears of an abort.
export async function start(page, failed) {
  const { default: createProgram } = await import('./cavedart.js');
  program = {
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (reason) => failed(`it stopped (${reason})`),
  };
  await createProgram(program);
}
