// Types for the few modules of the editor library that the workbench uses beyond its public API.

declare module 'monaco-editor/esm/vs/base/common/codicons.js' {}

declare module 'monaco-editor/esm/vs/base/common/codiconsUtil.js' {
  /** Icon name → code point in the icon font. */
  export function getCodiconFontCharacters(): Record<string, number>;
}
