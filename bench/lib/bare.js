// The floor of the page benchmarks: the same editor library with nothing around it, holding
// the same file, fetched from the floor's static server.
import { monaco } from '../../frontend/src/editor/monaco';

const text = await (await fetch('/big.go')).text();
const host = document.getElementById('editor');
monaco.editor.create(host, {
  model: monaco.editor.createModel(text, 'go'),
  theme: 'vs-dark',
  automaticLayout: true,
});
