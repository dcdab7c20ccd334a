// The floor of the large-file benchmark: the bare editor; the file's text arrives over one
// WebSocket message and goes back over another, as the real page's reads and writes do.
import { monaco } from '../../frontend/src/editor/monaco';

const editor = monaco.editor.create(document.getElementById('editor'), {
  model: monaco.editor.createModel('', 'go'),
  theme: 'vs-dark',
  automaticLayout: true,
});
const socket = new WebSocket(`ws://${location.host}/sink`);
let answered = null;
socket.onmessage = (ev) => answered?.(ev.data);
const ask = (text) => new Promise((resolve) => { answered = resolve; socket.send(text); });
await new Promise((resolve) => { socket.onopen = resolve; });

window.__open = async () => editor.getModel().setValue(await ask('open'));
window.__save = async () => { await ask(editor.getModel().getValue()); window.__saved = true; };
document.body.dataset.ready = 'true';
