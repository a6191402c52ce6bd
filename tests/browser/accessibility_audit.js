'use strict';
// The page as axe-core audits it (its WCAG 2.0 to 2.2 A and AA rules and its best practices), on every
// screen a player may hold with touch and beside a mouse, in each state a game passes through: flying,
// the footer opened where a control opens it, the prompt, the end. Any violation fails.
// node accessibility_audit.js [PAGE_DIR], after the release preset has built the page; CI runs it, as
// axe-core comes from npm with the linter.

const fs = require('fs');
const path = require('path');
const { Browser, screens, sleep, until } = require('./page_driver');

const axe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const pageDir = process.argv[2] || path.join(__dirname, '../../build/release/web/page');
const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];

// Each violation as its impact, its rule and the elements it found.
async function violations(browser) {
  await browser.tools.evaluate(axe);
  return browser.tools.evaluate(`axe.run(document, { runOnly: ${JSON.stringify(tags)} }).then((result) =>
    result.violations.map((v) => \`\${v.impact} \${v.id}: \${v.nodes.map((node) => node.target.join(' ')).join(', ')}\`))`);
}

// The states of one game on this screen (a touch screen's size, or false for a mouse), each audited.
async function audit(browser, phone, report) {
  await browser.start('?fps=50', { phone });
  await report('flying');
  const opener = await browser.tools.evaluate(
    "[...document.querySelectorAll('[aria-controls=about]')].find((c) => c.checkVisibility())?.textContent",
  );
  if (phone && opener) {
    await browser.tap(opener);
    await report(`"${opener}" opened`);
    await browser.tap(opener);
  }
  if (phone) await browser.touch(1, 'Up');
  else await browser.key('keyDown', 'ArrowUp');
  await until('the prompt', () => browser.tools.evaluate("!document.getElementById('answers').hidden"), 20000);
  if (phone) await browser.lift(1);
  else await browser.key('keyUp', 'ArrowUp');
  await sleep(100);
  await report('the prompt');
  if (phone) await browser.tap('End');
  else await browser.type('n', 'Enter');
  await until('the end', () => browser.status(), 5000);
  await report('the end');
  await browser.stop();
}

async function main() {
  const browser = new Browser(pageDir, null);
  let [passed, failed] = [0, 0];
  for (const [name, phone] of [...Object.entries(screens), ['with a mouse', false]]) {
    await audit(browser, phone, async (state) => {
      const found = await violations(browser);
      if (found.length === 0) ++passed;
      else ++failed;
      for (const violation of found) console.log(`${name}, ${state}: ${violation}`);
    });
  }
  if (browser.errors.length > 0) throw new Error(`the page reported: ${browser.errors.join('; ')}`);
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0;
}

main()
  .then((clean) => process.exit(clean ? 0 : 1))
  .catch((error) => {
    console.error(error.stack || error);
    process.exit(1);
  });
