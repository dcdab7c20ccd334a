// The floor of the terminal page benchmark: the same terminal emulator with nothing around it,
// writing the bytes it fetched into memory beforehand, in the pieces a socket would bring them.
// It takes the columns, rows, font and size of our page's terminal from the address
// (?cols=&rows=&font=&size=), so both draw the same cells, and has the focus as ours has.
import '@xterm/xterm/css/xterm.css';
import { FitAddon } from '@xterm/addon-fit';
import { Terminal } from '@xterm/xterm';

const PIECE = 64 * 1024;
const like = new URLSearchParams(location.search);
const host = document.getElementById('editor');
const term = new Terminal({
  cursorBlink: true,
  scrollback: 10000,
  allowTransparency: false,
  fontSize: Number(like.get('size') ?? 13),
  ...(like.get('font') ? { fontFamily: like.get('font') } : {}),
});
const fit = new FitAddon();
term.loadAddon(fit);
term.open(host);
if (like.get('cols')) term.resize(Number(like.get('cols')), Number(like.get('rows')));
else fit.fit();
term.focus();
const text = (await (await fetch('/data.txt')).text()).replace(/\n/g, '\r\n');
window.benchReady = true;
window.benchWrite = () => new Promise((resolve) => {
  let at = 0;
  const next = () => {
    if (at >= text.length) {
      resolve();
      return;
    }
    const piece = text.slice(at, at + PIECE);
    at += PIECE;
    term.write(piece, next);
  };
  next();
});
