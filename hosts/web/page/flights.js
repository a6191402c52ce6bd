// Recorded flights on the page. The program writes each game's recording here line by line as it is
// played; it is kept in the browser's storage when a flight ends, when the page is hidden or goes, and
// at the end of the game (not at every line, which would cost the page more than the game), each time
// whole; the longest flight is kept when it is longer than the one kept before. Storage that refuses a
// write leaves what it had, and the page says so. Buttons watch the longest flight, save the last
// game's recording as a file, open a recording file, and copy a link that holds the last game: its
// fragment, #flight=, is the recording compressed (deflate-raw) in base64url, and the page opened with
// one replays it. The form of a recording is in docs/recorded-flights.md.

const flightKeys = {
  last: 'cavedart.lastGame',
  longest: 'cavedart.longestFlight',
  longestFrames: 'cavedart.longestFlightFrames',
};
const flightFragment = '#flight=';
// Far beyond an hour's recording (70 KB at the most): a link or a file that unpacks to more is refused.
const mostFlight_bytes = 64 << 20;

const flightNote = document.getElementById('flight-note');
const watchLongest = document.getElementById('watch-longest');
const saveLast = document.getElementById('save-last');
const openFlight = document.getElementById('open-flight');
const flightFile = document.getElementById('flight-file');
const copyLink = document.getElementById('copy-link');

let gameRecording = '';
let replayingFlight = false;
let longestIsThisGames = false;

function storedFlight(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null; // storage the browser does not allow (a private window, a file: page)
  }
}

function storeFlight(key, value) {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

function showButtons() {
  watchLongest.disabled = storedFlight(flightKeys.longest) === null;
  saveLast.disabled = copyLink.disabled = storedFlight(flightKeys.last) === null;
}

async function packedFlight(text) {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes a kilobyte at a time, each only when the last has been taken, so that a step of the
// inflation makes a megabyte or so at the most however the bytes are packed.
function inPieces(bytes, size = 1024) {
  let at = 0;
  return new ReadableStream(
    {
      pull(controller) {
        if (at >= bytes.length) {
          controller.close();
        } else {
          controller.enqueue(bytes.subarray(at, at + size));
          at += size;
        }
      },
    },
    { highWaterMark: 0 },
  );
}

// The recording a link's word holds. One that unpacks to more than the most a recording may be is
// refused as soon as it has: the inflation stops there, as it would otherwise run to its end.
async function unpackedFlight(word) {
  const binary = atob(word.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const reader = inPieces(bytes).pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const pieces = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > mostFlight_bytes) {
      await reader.cancel();
      throw new Error(`it unpacks to more than ${mostFlight_bytes} bytes`);
    }
    pieces.push(value);
  }
  return new TextDecoder('utf-8', { fatal: true }).decode(await new Blob(pieces).arrayBuffer());
}

// The page again, replaying the recording.
async function watchFlight(text) {
  const word = await packedFlight(text);
  history.replaceState(null, '', flightFragment + word);
  location.reload();
}

function say(text) {
  flightNote.textContent = text;
}

// The recording the page was opened with: its text, none for a game to play, or why it cannot be read.
export async function linkedFlight() {
  if (!location.hash.startsWith(flightFragment)) return { text: null };
  let text;
  try {
    text = await unpackedFlight(location.hash.slice(flightFragment.length));
  } catch (error) {
    return { problem: error.message || error.name };
  }
  replayingFlight = true;
  say('Replaying a recorded flight: Esc stops it.');
  return { text };
}

export function replaying() {
  return replayingFlight;
}

export function recorded(line) {
  gameRecording += line;
}

function said(stored) {
  if (stored) showButtons();
  else say("This game could not be kept: the browser's storage is full.");
}

// The game's recording so far with `ending` after it (the last line, where the game has not ended yet).
export function keepLastGame(ending = '') {
  if (gameRecording !== '') said(storeFlight(flightKeys.last, gameRecording + ending));
}

// The longest flight; this game's own, kept before it ended, is brought up to date.
export function keepLongest(frames, text) {
  const kept = Number(storedFlight(flightKeys.longestFrames) || 0);
  if (frames < kept || (frames === kept && !longestIsThisGames)) return;
  const stored = storeFlight(flightKeys.longest, text) && storeFlight(flightKeys.longestFrames, String(frames));
  longestIsThisGames ||= stored;
  said(stored);
}

// After a replay, the game's end offers to watch it again or to play.
export function offerAfterReplay(statusLine) {
  say('');
  const again = statusLine.querySelector('button');
  if (again !== null) again.textContent = 'Watch again';
  const play = document.createElement('button');
  play.textContent = 'Play';
  play.addEventListener('click', () => {
    history.replaceState(null, '', location.pathname + location.search);
    location.reload();
  });
  statusLine.append(play);
}

watchLongest.addEventListener('click', () => {
  const text = storedFlight(flightKeys.longest);
  if (text !== null) watchFlight(text);
});

saveLast.addEventListener('click', () => {
  const text = storedFlight(flightKeys.last);
  if (text === null) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = 'cavedart.flight';
  link.click();
  URL.revokeObjectURL(link.href);
});

openFlight.addEventListener('click', () => flightFile.click());
flightFile.addEventListener('change', async () => {
  const file = flightFile.files[0];
  if (file === undefined) return;
  if (file.size > mostFlight_bytes) {
    say(`${file.name} cannot be a recording: it is larger than ${mostFlight_bytes} bytes.`);
    return;
  }
  watchFlight(await file.text());
});

copyLink.addEventListener('click', async () => {
  const text = storedFlight(flightKeys.last);
  if (text === null) return;
  const address = new URL(location.href);
  address.hash = flightFragment + (await packedFlight(text));
  try {
    await navigator.clipboard.writeText(address.href);
    say('A link to the last game is copied.');
  } catch {
    say(`The link to the last game: ${address.href}`);
  }
});

showButtons();
