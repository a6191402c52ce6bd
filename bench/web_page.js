'use strict';
// The web page's figures in headless Chromium: the size of its files, plain and compressed; the time
// to the first picture on a slow mobile network from a host that gzips, at the first visit and at a
// second whose HTTP freshness has run out; and the page's CPU time per second of flight, paused and at
// the game-over prompt against a bare canvas page redrawn at the game's pace (the main thread's task time,
// from the DevTools Performance domain, and all the browser's processes). A harness that prints, not
// a test.
//
// NODE_PATH=/usr/share/nodejs CAVEDART_PAGE_DIR=build/web/page \
//   CAVEDART_PAGE_READER=build/release/tests/browser/cavedart_page_reader node bench/web_page.js

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, sleep, until } = require('../tests/browser/page_driver');

const measure_s = 10;
// A slow mobile network: 400 kbit/s down, 400 ms round trip, and a phone's CPU four times slower
const slowPhone = {
  network: { latency: 400, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8 },
  cpuSlowdown: 4,
};

function sizes(pageDir) {
  const size = (name) => (fs.existsSync(path.join(pageDir, name)) ? fs.statSync(path.join(pageDir, name)).size : 0);
  const total = { plain: 0, gz: 0, br: 0 };
  console.log(`${'file'.padEnd(22)} ${'plain'.padStart(8)} ${'gzip'.padStart(8)} ${'brotli'.padStart(8)}`);
  for (const name of fs.readdirSync(pageDir).sort()) {
    if (/\.(gz|br)$/.test(name)) continue;
    const row = { plain: size(name), gz: size(`${name}.gz`) || size(name), br: size(`${name}.br`) || size(name) };
    for (const kind in total) total[kind] += row[kind];
    console.log(
      `${name.padEnd(22)} ${String(row.plain).padStart(8)} ${String(row.gz).padStart(8)} ${String(row.br).padStart(8)}`,
    );
  }
  console.log(
    `${'all files'.padEnd(22)} ${String(total.plain).padStart(8)} ${String(total.gz).padStart(8)} ${String(total.br).padStart(8)}`,
  );
}

async function taskTime_s(browser) {
  const { metrics } = await browser.tools.send('Performance.getMetrics');
  return metrics.find((metric) => metric.name === 'TaskDuration').value;
}

// The CPU time of every process of the browser (its process group), from /proc.
function browserCpu_s(browser) {
  const ticksPerSecond = 100;
  let ticks = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue; // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) !== browser.chromium.pid) continue;
    ticks += Number(fields[11]) + Number(fields[12]);
  }
  return ticks / ticksPerSecond;
}

// Per second of wall time: the page's main thread, and the whole browser.
async function cpuPerSecond(browser) {
  await browser.tools.send('Performance.enable');
  const startTask_s = await taskTime_s(browser);
  const startBrowser_s = browserCpu_s(browser);
  const started = Date.now();
  await sleep(measure_s * 1000);
  const elapsed_s = (Date.now() - started) / 1000;
  return {
    page: ((await taskTime_s(browser)) - startTask_s) / elapsed_s,
    whole: (browserCpu_s(browser) - startBrowser_s) / elapsed_s,
  };
}

function percent(cpu) {
  return `${(100 * cpu.page).toFixed(1)} % of a core on the page's main thread, ${(100 * cpu.whole).toFixed(1)} % in all the browser's processes`;
}

// A page that puts a whole picture of the game's shape on a canvas as wide as the window, at the game's
// default pace, and does nothing else: what any page showing the game at that size must cost at the
// least (the page draws its picture at the size it shows it).
function bareCanvasPage() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'cavedart-bare-'));
  fs.writeFileSync(
    path.join(folder, 'index.html'),
    '<!doctype html><html><body style="margin:0;background:#000">' +
      '<canvas id="dots"></canvas><script src="bare.js"></script></body></html>',
  );
  fs.writeFileSync(
    path.join(folder, 'bare.js'),
    `const canvas = document.getElementById('dots');
canvas.width = innerWidth;
canvas.height = Math.round((innerWidth * 358) / 656);
const context = canvas.getContext('2d');
const image = context.createImageData(canvas.width, canvas.height);
let frame = 0;
function draw() {
  image.data.fill(frame++ & 1 ? 170 : 85);
  context.putImageData(image, 0, 0);
  if (frame === 1) performance.mark('first-frame');
  setTimeout(draw, 1000 / (1193182 / 65536));
}
draw();
`,
  );
  return folder;
}

async function slowNetwork(pageDir) {
  const browser = new Browser(pageDir, process.env.CAVEDART_PAGE_READER);
  try {
    await browser.start('', { host: { dated: true, stale: true, gzip: true }, slow: slowPhone });
    const first_ms = await browser.firstFrame();
    const files = await browser.tools.evaluate(`performance.getEntriesByType('resource').map((entry) =>
      [entry.name.split('/').pop(), Math.round(entry.startTime), Math.round(entry.responseEnd), entry.transferSize])`);
    for (const [name, start, end, bytes] of files) {
      console.log(
        `                 ${name.padEnd(20)} ${String(start).padStart(5)}–${String(end).padStart(5)} ms ${bytes} bytes`,
      );
    }
    await until(
      'the worker to keep the page',
      () => browser.tools.evaluate('navigator.serviceWorker.controller !== null').catch(() => false),
      60000,
    );
    await sleep(3000); // the worker's own fetches of the files done
    const second_ms = await browser.visit();
    console.log(`slow network     first picture ${first_ms.toFixed(0)} ms after the navigation at the first visit,`);
    console.log(`                 ${second_ms.toFixed(0)} ms at the second, with the files' freshness run out`);
  } finally {
    await browser.stop();
  }
}

async function cpu(pageDir) {
  const bareDir = bareCanvasPage();
  const bare = new Browser(bareDir, null);
  let bareCpu;
  try {
    await bare.start('');
    bareCpu = await cpuPerSecond(bare);
  } finally {
    await bare.stop();
    fs.rmSync(bareDir, { recursive: true });
  }
  console.log(`CPU bare page    ${percent(bareCpu)}`);
  const browser = new Browser(pageDir, process.env.CAVEDART_PAGE_READER);
  try {
    await browser.start('');
    const flight = await cpuPerSecond(browser);
    console.log(`CPU in flight    ${percent(flight)}`);
    console.log(
      `                 ${(flight.page / bareCpu.page).toFixed(2)} times the bare page's main thread, ` +
        `${(flight.whole / bareCpu.whole).toFixed(2)} times its browser`,
    );
    await browser.type('Pause');
    await until('the pause', async () => (await browser.status()).startsWith('Paused'), 5000);
    console.log(`CPU paused       ${percent(await cpuPerSecond(browser))}`);
    await browser.type('n');
    await browser.key('keyDown', 'ArrowUp');
    await until(
      'the prompt',
      async () => (await browser.look()).text.some((line) => line.includes('Play again')),
      30000,
    );
    await browser.key('keyUp', 'ArrowUp');
    console.log(`CPU at prompt    ${percent(await cpuPerSecond(browser))}`);
  } finally {
    await browser.stop();
  }
}

async function main() {
  const pageDir = process.env.CAVEDART_PAGE_DIR;
  sizes(pageDir);
  await slowNetwork(pageDir);
  await cpu(pageDir);
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
