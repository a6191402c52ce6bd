'use strict';
// The web page's figures in headless Chromium: the size of its files, the time from loading to the
// first frame, and the page's CPU time per second of flight and at the game-over prompt (the main
// thread's task time, from the DevTools Performance domain). A harness that prints, not a test.
//
// NODE_PATH=/usr/share/nodejs CAVEDART_PAGE_DIR=build/web/page \
//   CAVEDART_PAGE_READER=build/release/tests/browser/cavedart_page_reader node bench/web_page.js [QUERY]

const fs = require('fs');
const path = require('path');
const { Browser, sleep, until } = require('../tests/browser/page_driver');

const measure_s = 5;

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
  const startTask_s = await taskTime_s(browser);
  const startBrowser_s = browserCpu_s(browser);
  const started = Date.now();
  await sleep(measure_s * 1000);
  const elapsed_s = (Date.now() - started) / 1000;
  const task = ((await taskTime_s(browser)) - startTask_s) / elapsed_s;
  const whole = (browserCpu_s(browser) - startBrowser_s) / elapsed_s;
  return `${(100 * task).toFixed(1)} % of a core on the page's main thread, ${(100 * whole).toFixed(1)} % in all the browser's processes`;
}

async function main() {
  const pageDir = process.env.CAVEDART_PAGE_DIR;
  let total = 0;
  for (const name of fs.readdirSync(pageDir).sort()) {
    const size = fs.statSync(path.join(pageDir, name)).size;
    total += size;
    console.log(`${name.padEnd(16)} ${String(size).padStart(8)} bytes`);
  }
  console.log(`${'all files'.padEnd(16)} ${String(total).padStart(8)} bytes`);

  const browser = new Browser(pageDir, process.env.CAVEDART_PAGE_READER);
  try {
    await browser.start(process.argv[2] || '');
    const firstFrame_ms = await browser.tools.evaluate("performance.getEntriesByName('first-frame')[0].startTime");
    console.log(`first frame      ${firstFrame_ms.toFixed(0)} ms after the page's navigation began`);
    await browser.tools.send('Performance.enable');
    console.log(`CPU in flight    ${await cpuPerSecond(browser)}`);
    await browser.key('keyDown', 'ArrowUp');
    await until(
      'the prompt',
      async () => (await browser.look()).text.some((line) => line.includes('Play again')),
      30000,
    );
    await browser.key('keyUp', 'ArrowUp');
    console.log(`CPU at prompt    ${await cpuPerSecond(browser)}`);
  } finally {
    await browser.stop();
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
