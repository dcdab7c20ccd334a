// The floor of the interactive start-up benchmark: the same editor library, with nothing around
// it, opening the same file fetched from the static server.
import { monaco } from '../../frontend/src/monaco';

const text = await (await fetch('/big.go')).text();
const host = document.getElementById('editor');
monaco.editor.create(host, {
  model: monaco.editor.createModel(text, 'go'),
  theme: 'vs-dark',
  automaticLayout: true,
});
