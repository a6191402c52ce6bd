'use strict';
// Plays the web page in headless Chromium through the DevTools protocol: it serves the page's files,
// starts the browser with an empty profile, presses and releases keys as a keyboard would
// (Input.dispatchKeyEvent), touches the page's buttons as a phone would (Input.dispatchTouchEvent)
// and reads the canvas back.

const assert = require('assert/strict');
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const WebSocket = require('ws');

const contentTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The page's folder on a free port of this machine only. As a static host: with each file's date
// (Last-Modified, and 304 to a request that has it) and no cache headers, as Python's server and many
// hosts send; with `stale`, saying each file is stale at once (max-age=0), as one kept past its freshness
// is; and with `gzip`, compressing what it sends (but images) to a browser that accepts it. What
// was asked for is counted in `server.requests`.
function serve(folder, { dated = false, gzip = false, stale = false } = {}) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname) || 'index.html';
    server.requests.push(name);
    const file = path.join(folder, name);
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        response.writeHead(404).end();
        return;
      }
      const headers = { 'Content-Type': contentTypes[path.extname(name)] || 'application/octet-stream' };
      if (stale) headers['Cache-Control'] = 'max-age=0';
      if (dated) {
        const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
        headers['Last-Modified'] = modified.toUTCString();
        const since = Date.parse(request.headers['if-modified-since'] || '');
        if (since >= modified.getTime()) {
          response.writeHead(304, headers).end();
          return;
        }
      }
      const compressed = gzip && !name.endsWith('.png') && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      if (compressed) headers['Content-Encoding'] = 'gzip';
      fs.readFile(file, (readError, bytes) => {
        if (readError) response.writeHead(404).end();
        else response.writeHead(200, headers).end(compressed ? zlib.gzipSync(bytes) : bytes);
      });
    });
  });
  server.requests = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function until(what, test, timeout_ms) {
  const deadline = Date.now() + timeout_ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// The DevTools HTTP endpoints answer JSON, or a line of text for the commands.
async function askDevTools(port, route, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: route, method }, (response) => {
      let body = '';
      response.on('data', (chunk) => (body += chunk));
      response.on('end', () => resolve(body));
    });
    request.on('error', reject);
    request.end();
  });
}

// One DevTools connection to a page: send() returns the command's result; events go to listeners.
class DevTools {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.pending = new Map();
    this.listeners = new Map();
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.method) {
        for (const listener of this.listeners.get(message.method) || []) listener(message.params, message.sessionId);
        return;
      }
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
    });
  }

  static async open(url) {
    const socket = new WebSocket(url, { perMessageDeflate: false, maxPayload: 64 << 20 });
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    return new DevTools(socket);
  }

  on(method, listener) {
    this.listeners.set(method, [...(this.listeners.get(method) || []), listener]);
  }

  // To the page, or to a target attached to it (a worker) by its session.
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  }

  close() {
    this.socket.close();
  }
}

// What Input.dispatchKeyEvent needs of a key: its code, its key value, its Windows key code, and the
// text it types.
const keys = {
  ArrowUp: { code: 'ArrowUp', key: 'ArrowUp', windowsVirtualKeyCode: 38 },
  ArrowDown: { code: 'ArrowDown', key: 'ArrowDown', windowsVirtualKeyCode: 40 },
  Enter: { code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Escape: { code: 'Escape', key: 'Escape', windowsVirtualKeyCode: 27 },
  n: { code: 'KeyN', key: 'n', windowsVirtualKeyCode: 78, text: 'n' },
  c: { code: 'KeyC', key: 'c', windowsVirtualKeyCode: 67, text: 'c' },
  g: { code: 'KeyG', key: 'g', windowsVirtualKeyCode: 71, text: 'g' },
  Control: { code: 'ControlLeft', key: 'Control', windowsVirtualKeyCode: 17, location: 1 },
  Pause: { code: 'Pause', key: 'Pause', windowsVirtualKeyCode: 19 },
};

// The dots the canvas shows, PageDots::width x height of them, each read at its middle: the canvas
// holds the picture as the page shows it, at least a pixel a dot where it can be read.
const dotsWide = 656;
const dotsHigh = 358;
const readCanvas = `(() => {
  const canvas = document.getElementById('dots');
  if (canvas.width < ${dotsWide}) throw new Error('a picture ' + canvas.width + ' pixels wide has too few to read its dots');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const dots = new Uint8Array(${dotsWide * dotsHigh * 4});
  for (let y = 0; y < ${dotsHigh}; ++y) {
    const row = Math.floor((2 * y + 1) * canvas.height / ${2 * dotsHigh});
    for (let x = 0; x < ${dotsWide}; ++x) {
      const from = 4 * (row * canvas.width + Math.floor((2 * x + 1) * canvas.width / ${2 * dotsWide}));
      dots.set(pixels.subarray(from, from + 4), 4 * (y * ${dotsWide} + x));
    }
  }
  let text = '';
  for (let i = 0; i < dots.length; i += 0x8000) text += String.fromCharCode.apply(null, dots.subarray(i, i + 0x8000));
  return btoa(text);
})()`;

// The touch screens a player may hold, in CSS pixels: a small phone and a large one upright, each
// turned, a tablet (the smallest here whose picture has a pixel for each dot, to be read), a laptop's.
const screens = {
  smallPhone: { width: 320, height: 568 },
  phone: { width: 390, height: 844 },
  turnedSmallPhone: { width: 568, height: 320 },
  turnedPhone: { width: 844, height: 390 },
  tablet: { width: 768, height: 1024 },
  laptop: { width: 1280, height: 800 },
};

// The pixels of a PNG file as Chromium writes its screenshots (8 bits a channel, RGB or RGBA, not
// interlaced), as RGBA bytes row by row.
function decodePng(png) {
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    chunks.push({ type: png.toString('latin1', at + 4, at + 8), data: png.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  const header = chunks.find((chunk) => chunk.type === 'IHDR').data;
  const [width, height, depth, colour, interlace] = [
    header.readUInt32BE(0),
    header.readUInt32BE(4),
    header[8],
    header[9],
    header[12],
  ];
  assert.ok(depth === 8 && (colour === 2 || colour === 6) && interlace === 0, 'a PNG of another kind');
  const channels = colour === 6 ? 4 : 3;
  const filtered = zlib.inflateSync(Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = filtered[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const raw = filtered[y * (stride + 1) + 1 + x];
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const guess = left + up - upLeft;
      const [toLeft, toUp, toUpLeft] = [left, up, upLeft].map((value) => Math.abs(guess - value));
      const paeth = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      const predicted = [0, left, up, (left + up) >> 1, paeth][filter];
      rows[y * stride + x] = (raw + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let i = 0; i < width * height; ++i) rows.copy(rgba, i * 4, i * channels, i * channels + 3);
  return { width, height, rgba };
}

class Browser {
  constructor(pageDir, reader) {
    this.pageDir = pageDir;
    this.reader = reader;
    this.pictureCount = 0;
    this.errors = [];
  }

  // Opens the page with this query and waits for its first frame, unless told that none comes; on a
  // touch screen when asked (a phone's, or one of the size given), or with a script that runs before
  // the page's own; served as `host` asks (see serve), over a network and on a CPU as slow as `slow`
  // asks (see throttle).
  async start(query, { firstFrame = true, phone = false, before = null, host = {}, slow = null } = {}) {
    this.server = await serve(this.pageDir, host);
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cavedart-chromium-'));
    this.pictures = fs.mkdtempSync(path.join(os.tmpdir(), 'cavedart-pictures-'));
    const flags = [
      '--headless=new',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--window-size=1280,960',
      `--user-data-dir=${this.profile}`,
      '--remote-debugging-port=0',
      'about:blank',
    ];
    if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
    // In a process group of its own, so that its helpers go with it
    this.chromium = childProcess.spawn(process.env.CHROMIUM || 'chromium', flags, { stdio: 'ignore', detached: true });
    // Nor does it outlive a driver that ends without stop()
    const group = this.chromium.pid;
    this.killOnExit = () => process.kill(-group, 'SIGKILL');
    process.once('exit', this.killOnExit);
    const portFile = path.join(this.profile, 'DevToolsActivePort');
    await until(
      'Chromium to listen',
      () => fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').includes('\n'),
      30000,
    );
    this.port = Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]);
    const targets = JSON.parse(await askDevTools(this.port, '/json/list'));
    this.target = targets.find((target) => target.type === 'page');
    await this.connect();
    if (phone) {
      await this.turnTo(phone === true ? screens.phone : phone);
      await this.tools.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    }
    if (before) await this.tools.send('Page.addScriptToEvaluateOnNewDocument', { source: before });
    if (slow) await this.throttle(slow.network, slow.cpuSlowdown);
    this.touching = [];
    this.address = `http://127.0.0.1:${this.server.address().port}/index.html${query}`;
    await this.tools.send('Page.navigate', { url: this.address });
    if (!firstFrame) return;
    await this.firstFrame();
  }

  // The DevTools connection to this.target, with the listeners that gather the page's errors.
  async connect() {
    this.tools = await DevTools.open(this.target.webSocketDebuggerUrl);
    await this.tools.send('Page.enable');
    // What the page's script threw or reported as an error, for the test to find none
    this.tools.on('Runtime.exceptionThrown', ({ exceptionDetails }) =>
      this.errors.push(exceptionDetails.exception?.description || exceptionDetails.text),
    );
    this.tools.on('Runtime.consoleAPICalled', ({ type, args }) => {
      if (type === 'error') this.errors.push(args.map((arg) => arg.value ?? arg.description).join(' '));
    });
    await this.tools.send('Runtime.enable');
    // What the browser itself logged as an error: a file the page asks for and does not find
    this.tools.on('Log.entryAdded', ({ entry }) => {
      if (entry.level === 'error') this.errors.push(`${entry.text} ${entry.url || ''}`);
    });
    await this.tools.send('Log.enable');
  }

  // The page's tab closed, as a player closes it, and the page opened again in a new one: the new
  // page's first frame.
  async reopen() {
    this.tools.close();
    await askDevTools(this.port, `/json/close/${this.target.id}`);
    this.target = JSON.parse(await askDevTools(this.port, `/json/new?${this.address}`, 'PUT'));
    await this.connect();
    return this.firstFrame();
  }

  // Waits for the first frame of the page loaded since `before` (a document's performance.timeOrigin);
  // the time from its navigation to that frame, in ms.
  async firstFrame(before = 0) {
    return until(
      'the first frame',
      () =>
        this.tools
          .evaluate(`performance.timeOrigin !== ${before} && performance.getEntriesByName('first-frame')[0]?.startTime`)
          .catch(() => false), // the old page has gone and the new one is not there yet
      30000,
    );
  }

  // The page visited again in this tab, as a player opens it again: the time to its first frame, in ms.
  async visit() {
    const before = await this.tools.evaluate('performance.timeOrigin');
    await this.tools.send('Page.navigate', { url: this.address });
    return this.firstFrame(before);
  }

  // Ends what start began, however far it came; the Browser can start again after.
  async stop() {
    if (this.tools) this.tools.close();
    if (this.killOnExit) process.removeListener('exit', this.killOnExit);
    if (this.chromium && this.chromium.exitCode === null) {
      const exited = new Promise((resolve) => this.chromium.once('exit', resolve));
      process.kill(-this.chromium.pid, 'SIGTERM');
      await exited;
    }
    if (this.server && this.server.listening) this.server.close();
    // The browser's helpers may still be writing to the profile as they go
    if (this.profile) fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    if (this.pictures) fs.rmSync(this.pictures, { recursive: true, force: true });
    Object.assign(this, { tools: null, chromium: null, killOnExit: null, server: null, profile: null, pictures: null });
  }

  async key(type, name) {
    const { text, ...key } = keys[name];
    const params = { type, ...key };
    if (type === 'keyDown' && text) Object.assign(params, { text, unmodifiedText: text });
    await this.tools.send('Input.dispatchKeyEvent', params);
  }

  // The centre of the page's button with this accessible name, in CSS pixels.
  async centreOf(name) {
    const centre = await this.tools.evaluate(`(() => {
      const button = [...document.querySelectorAll('button')]
        .find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === ${JSON.stringify(name)});
      if (!button || !button.checkVisibility({ visibilityProperty: true })) return null;
      const box = button.getBoundingClientRect();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    })()`);
    if (!centre) throw new Error(`no button "${name}" shows`);
    return centre;
  }

  // A finger (1, 2, ...) goes down on the named button, or is lifted; the others stay where they are.
  async touch(finger, name) {
    const point = { id: finger, ...(await this.centreOf(name)) };
    this.touching = [...this.touching.filter((p) => p.id !== finger), point];
    await this.tools.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.touching });
  }

  // A finger already down slides onto the named button in a few steps, as a thumb does.
  async slide(finger, name) {
    const point = this.touching.find((p) => p.id === finger);
    const to = await this.centreOf(name);
    for (let stepsLeft = 4; stepsLeft > 0; --stepsLeft) {
      point.x += (to.x - point.x) / stepsLeft;
      point.y += (to.y - point.y) / stepsLeft;
      await this.tools.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: this.touching });
    }
  }

  // The touch screen at this size: a phone turned from one way to the other.
  async turnTo({ width, height }) {
    await this.tools.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: true });
  }

  // Chromium ends the touches of the points a touchEnd names, and only those.
  async lift(finger) {
    const lifted = this.touching.filter((p) => p.id === finger);
    this.touching = this.touching.filter((p) => p.id !== finger);
    await this.tools.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: lifted });
  }

  async tap(name) {
    await this.touch(9, name);
    await this.lift(9);
  }

  // The page's server goes, and the browser has no network: only what the page keeps answers.
  async goOffline() {
    const closed = new Promise((resolve) => this.server.close(resolve));
    this.server.closeAllConnections();
    await closed;
    await this.tools.send('Network.enable');
    await this.tools.send('Network.emulateNetworkConditions', {
      offline: true,
      latency: 0,
      downloadThroughput: -1,
      uploadThroughput: -1,
    });
  }

  // The network (the page's and its workers', the service worker's among them) as slow as
  // `conditions` (Network.emulateNetworkConditions), and the CPU `cpuSlowdown` times slower.
  async throttle(conditions, cpuSlowdown) {
    const slow = { offline: false, ...conditions };
    // (each attached target waits for these before it runs: they are sent at once, in order)
    this.tools.on('Target.attachedToTarget', ({ sessionId }) => {
      for (const [method, params] of [
        ['Network.enable', {}],
        ['Network.emulateNetworkConditions', slow],
        ['Runtime.runIfWaitingForDebugger', {}],
      ]) {
        this.tools.send(method, params, sessionId).catch(() => {}); // a worker gone meanwhile
      }
    });
    await this.tools.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
    await this.tools.send('Network.enable');
    await this.tools.send('Network.emulateNetworkConditions', slow);
    await this.tools.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  }

  async type(...names) {
    for (const name of names) {
      await this.key('keyDown', name);
      await this.key('keyUp', name);
    }
  }

  // What the screen shows of the canvas, as the player sees it: its pixels in RGBA, row by row.
  async shownCanvas() {
    const box = await this.tools.evaluate(
      "(({ x, y, width, height }) => ({ x, y, width, height }))(document.getElementById('dots').getBoundingClientRect())",
    );
    const { data } = await this.tools.send('Page.captureScreenshot', { format: 'png', clip: { ...box, scale: 1 } });
    return decodePng(Buffer.from(data, 'base64'));
  }

  // The canvas now, kept in a file for read(); it takes a DevTools round trip, and reading it takes longer.
  async snap() {
    // A page that has failed shows nothing more worth waiting for
    if (this.errors.length > 0) throw new Error(`the page reported: ${this.errors.join('; ')}`);
    const file = path.join(this.pictures, `picture-${this.pictureCount++}.rgba`);
    fs.writeFileSync(file, Buffer.from(await this.tools.evaluate(readCanvas), 'base64'));
    return file;
  }

  // A picture as the page reader sees it: the native frames its cave matches, the ship, the text.
  read(picture) {
    const output = childProcess.execFileSync(this.reader, [path.join(this.pageDir, 'font.psf'), picture]);
    return JSON.parse(output);
  }

  async look() {
    return this.read(await this.snap());
  }

  // Another tab in front hides the page, as a headless browser loses a page: it has no window focus.
  async openOtherTab() {
    const other = JSON.parse(await askDevTools(this.port, '/json/new?about:blank', 'PUT'));
    await askDevTools(this.port, `/json/activate/${other.id}`);
    await until('the page to be hidden', async () => (await this.visibility()) === 'hidden', 5000);
    return other;
  }

  async closeOtherTab(other) {
    await askDevTools(this.port, `/json/close/${other.id}`);
    await this.tools.send('Page.bringToFront');
    await until('the page to be shown', async () => (await this.visibility()) === 'visible', 5000);
  }

  visibility() {
    return this.tools.evaluate('document.visibilityState');
  }

  // Empty while the page is still loading: navigation returns before the new document is there.
  status() {
    return this.tools.evaluate("document.getElementById('status')?.textContent ?? ''");
  }
}

// Runs the scenario the command line names (node SCRIPT SCENARIO) on a browser of its own, and fails
// where it fails or the page reported errors.
async function runScenario(scenarios, script) {
  const name = process.argv[2];
  const scenario = scenarios[name];
  if (!scenario) {
    console.error(`usage: node ${script} ${Object.keys(scenarios).join('|')}`);
    process.exit(2);
  }
  const browser = new Browser(process.env.CAVEDART_PAGE_DIR, process.env.CAVEDART_PAGE_READER);
  let failure = null;
  try {
    await scenario(browser);
    assert.deepEqual(browser.errors, [], 'the page reported errors');
  } catch (error) {
    failure = error;
  }
  await browser.stop();
  if (failure) throw failure;
}

// A gamepad the page's poll finds in place of a real one: the test sets its buttons and stick, and
// the page hears of it as of a pad the browser has found.
const stubbedGamepads = `(() => {
  window.testPads = [];
  window.setTestPad = (pressed, axes = [0, 0]) => {
    const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 }));
    window.testPads = [{ index: 0, id: 'test pad', connected: true, mapping: 'standard', buttons, axes, timestamp: performance.now() }];
    window.dispatchEvent(new Event('gamepadconnected'));
  };
  navigator.getGamepads = () => window.testPads;
})()`;
module.exports = { Browser, runScenario, screens, sleep, stubbedGamepads, until };
