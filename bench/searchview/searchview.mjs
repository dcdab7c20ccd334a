// From the last key of a query typed into the search view to its results tree drawn (5,000
// matches over the Linux source tree), against the back end's Search call alone made from a
// WebSocket client in the same browser tab. The search view waits 300 ms after the last key
// before it asks (a fixed pause, so that typing does not search every prefix); the ratio counts
// from the end of that pause, and the whole time from the key is printed beside it.
//
//   node bench/searchview/searchview.mjs BINARY TREE
import { launchBrowser } from '../../e2e/harness.mjs';
import { median, startOurs } from '../lib/pages.mjs';

const [binary, tree] = process.argv.slice(2);
if (!binary || !tree) {
  console.error('usage: searchview.mjs BINARY TREE');
  process.exit(2);
}
const QUERY = 'mutex_lock(';
const PAUSE_MS = 300;
const ROUNDS = 9;

const ours = await startOurs(binary, tree, null);
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(ours.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  await page.keyboard.press('Control+Shift+F');
  await page.waitForSelector('#view-search.active');

  // The floor: the same query the view sends, over a socket of its own.
  const floor = () => page.evaluate(async ({ root, pattern }) => {
    window.benchSocket ??= await new Promise((resolve) => {
      const ws = new WebSocket(`ws://${location.host}/bridge`);
      ws.onopen = () => resolve(ws);
    });
    const ws = window.benchSocket;
    const id = Math.floor(Math.random() * 1e9);
    const query = { pattern, regex: false, caseSensitive: false, wholeWord: false, include: '', exclude: '', maxResults: 5000, generation: Date.now() };
    const start = performance.now();
    const total = await new Promise((resolve) => {
      ws.onmessage = (m) => {
        const answer = JSON.parse(m.data);
        if (answer.id === id) resolve(answer.result.total);
      };
      ws.send(JSON.stringify({ id, op: 'Search', args: [root, query] }));
    });
    return { ms: performance.now() - start, total };
  }, { root: tree, pattern: QUERY });

  // Ours: the last key pressed into the search input, until the frame after the tree is drawn
  // anew. The last result stays on screen meanwhile, as it does while a user types.
  const view = async () => {
    await page.evaluate((text) => {
      const input = document.querySelector('#search-input');
      input.value = text;
      window.benchAsked = 0;
      window.benchAnswered = 0;
      window.benchDone = new Promise((resolve) => {
        const tree = document.querySelector('#search-results');
        input.addEventListener('keydown', () => (window.benchKey = performance.now()), { once: true });
        const summary = document.querySelector('#search-summary');
        new MutationObserver((_, observer) => {
          if (summary.textContent === 'Buscando…') window.benchAsked = performance.now();
          else if (window.benchAsked && /resultado/.test(summary.textContent)) {
            window.benchAnswered = performance.now();
            observer.disconnect();
          }
        }).observe(summary, { childList: true, characterData: true, subtree: true });
        new MutationObserver((_, observer) => {
          if (!window.benchAnswered || !tree.childElementCount) return;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolve({
            key: performance.now() - window.benchKey,
            asked: performance.now() - window.benchAsked,
            answered: window.benchAnswered - window.benchAsked,
            total: Number(/^(\d+)/.exec(document.querySelector('#search-summary').textContent)?.[1]),
          })));
        }).observe(tree, { childList: true });
      });
    }, QUERY.slice(0, -1));
    await page.keyboard.press(QUERY.slice(-1));
    return page.evaluate(() => window.benchDone);
  };

  await floor();
  await view();
  const floorMs = [];
  const keyMs = [];
  const askedMs = [];
  const answeredMs = [];
  // The page's collector frees the last tree's rows after it is replaced; each side starts once that is over.
  const settle = () => new Promise((resolve) => setTimeout(resolve, 1000));
  for (let i = 0; i < ROUNDS; i++) {
    await settle();
    const f = await floor();
    await settle();
    const v = await view();
    if (f.total !== 5000 || v.total !== 5000) throw new Error(`expected 5000 matches, got ${f.total} and ${v.total}`);
    floorMs.push(f.ms);
    keyMs.push(v.key);
    askedMs.push(v.asked);
    answeredMs.push(v.answered);
  }
  const fmt = (ms) => `${ms.toFixed(1)} ms`;
  console.log(`Search call alone (WebSocket client):     median ${fmt(median(floorMs))}`);
  console.log(`search view, end of the pause to drawn:   median ${fmt(median(askedMs))}`);
  console.log(`search view, end of the pause to answer:  median ${fmt(median(answeredMs))}`);
  console.log(`search view, last key to drawn:           median ${fmt(median(keyMs))} (the pause is ${PAUSE_MS} ms)`);
  console.log(`ratio ${(median(askedMs) / median(floorMs)).toFixed(2)} (target 1.3)`);
} finally {
  await browser.close();
  await ours.stop();
}
