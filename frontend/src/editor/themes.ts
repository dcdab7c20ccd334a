// The editor themes: the two of our own, registered with the editor at load, and the table the
// theme picker offers.

import { monaco } from './monaco';

export interface ThemeInfo {
  id: string;
  label: string;
}

export const THEMES: ThemeInfo[] = [
  { id: 'talvoro-dark', label: 'talvoro Dark' },
  { id: 'talvoro-light', label: 'talvoro Light' },
  { id: 'vs-dark', label: 'VS Dark' },
  { id: 'vs', label: 'VS Light' },
  { id: 'hc-black', label: 'Alto contraste' },
];

/** The page palette that goes with an editor theme. */
export function isLightTheme(id: string): boolean {
  return id === 'talvoro-light' || id === 'vs';
}

const rule = (token: string, foreground: string, italic = false) => (italic ? { token, foreground, fontStyle: 'italic' } : { token, foreground });

export function registerThemes(): void {
  monaco.editor.defineTheme('talvoro-dark', {
    base: 'vs-dark',
    inherit: true,
    rules: [
      rule('', 'BCBEC4'),
      rule('comment', '7A7E85', true),
      rule('comment.doc', '5F826B', true),
      ...['keyword', 'keyword.flow', 'storage', 'string.escape', 'metatag', 'metatag.php'].map((t) => rule(t, 'CF8E6D')),
      ...['string', 'attribute.value', 'string.value.json'].map((t) => rule(t, '6AAB73')),
      rule('number', '2AACB8'),
      rule('regexp', '42C3D4'),
      rule('type', '16BAAC'),
      rule('type.identifier', 'BCBEC4'),
      rule('annotation', 'B3AE60'),
      rule('tag', 'D5B778'),
      rule('attribute.name', 'BABABA'),
      ...['variable', 'variable.predefined', 'constant', 'key', 'string.key.json'].map((t) => rule(t, 'C77DBB')),
      rule('delimiter', 'BCBEC4'),
      rule('operator', 'BCBEC4'),
    ],
    colors: {
      'editor.background': '#1E1F22',
      'editor.foreground': '#BCBEC4',
      'editorLineNumber.foreground': '#4B5059',
      'editorLineNumber.activeForeground': '#A1A3AB',
      'editor.lineHighlightBackground': '#26282E',
      'editor.selectionBackground': '#214283',
      'editor.inactiveSelectionBackground': '#21428380',
      'editor.findMatchBackground': '#32593D',
      'editor.findMatchHighlightBackground': '#3C3F2E',
      'editor.wordHighlightBackground': '#373B39',
      'editorCursor.foreground': '#CED0D6',
      'editorIndentGuide.background1': '#2B2D30',
      'editorIndentGuide.activeBackground1': '#43454A',
      'editorWhitespace.foreground': '#3B3E44',
      'editorGutter.background': '#1E1F22',
      'editorWidget.background': '#2B2D30',
      'editorWidget.border': '#393B40',
      'editorSuggestWidget.background': '#2B2D30',
      'editorSuggestWidget.selectedBackground': '#2E436E',
      'editorBracketMatch.background': '#43454A',
      'editorBracketMatch.border': '#00000000',
      'scrollbarSlider.background': '#4E515759',
      'minimap.background': '#1E1F22',
      'editorStickyScroll.background': '#1E1F22',
      'editorStickyScrollHover.background': '#2B2D30',
    },
  });
  monaco.editor.defineTheme('talvoro-light', {
    base: 'vs',
    inherit: true,
    rules: [
      rule('comment', '8C8C8C', true),
      rule('keyword', '0033B3'),
      rule('string', '067D17'),
      rule('number', '1750EB'),
      rule('type', '000000'),
      rule('annotation', '9E880D'),
      rule('variable', '871094'),
      rule('tag', '0033B3'),
      rule('string.key.json', '871094'),
    ],
    colors: {
      'editor.lineHighlightBackground': '#F5F8FE',
      'editor.selectionBackground': '#A6D2FF',
      'editorLineNumber.foreground': '#AEB3C2',
    },
  });
}
