// The editor library writes the glyph rules of its icon font (.codicon-NAME:before) into the
// page only once an editor exists. The workbench shows icons long before that and in places
// no editor touches, so the rules are written here, once, from the library's own table.

import 'monaco-editor/esm/vs/base/common/codicons.js';
import { getCodiconFontCharacters } from 'monaco-editor/esm/vs/base/common/codiconsUtil.js';

export function installCodiconGlyphs(): void {
  const rules: string[] = [];
  for (const [name, char] of Object.entries(getCodiconFontCharacters())) {
    rules.push(`.codicon-${name}:before{content:"\\${char.toString(16)}"}`);
  }
  const style = document.createElement('style');
  style.id = 'codicon-glyphs';
  style.textContent = rules.join('\n');
  document.head.append(style);
}
