// The floor of the terminal page benchmark: the same terminal emulator with nothing around it,
// writing the bytes it fetched into memory beforehand, in the pieces a socket would bring them.
import '@xterm/xterm/css/xterm.css';
import { FitAddon } from '@xterm/addon-fit';
import { Terminal } from '@xterm/xterm';

const PIECE = 64 * 1024;
const host = document.getElementById('editor');
const term = new Terminal({ cursorBlink: true, scrollback: 10000, fontSize: 13 });
const fit = new FitAddon();
term.loadAddon(fit);
term.open(host);
fit.fit();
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
