// Types for the few modules of the editor library that the workbench uses beyond its public API.

declare module 'monaco-editor/esm/vs/base/common/codicons.js' {}

declare module 'monaco-editor/esm/vs/base/common/codiconsUtil.js' {
  /** Icon name → code point in the icon font. */
  export function getCodiconFontCharacters(): Record<string, number>;
}

declare module 'monaco-editor/esm/vs/base/common/uri.js' {
  /** The same class the public API calls Uri; imported directly where monaco as a whole cannot load (node). */
  export { Uri as URI } from 'monaco-editor';
}

declare module 'monaco-editor/esm/vs/base/common/scrollable.js' {
  export interface ScrollPosition {
    scrollLeft?: number;
    scrollTop?: number;
  }
  export class ScrollState {
    readonly scrollLeft: number;
    readonly scrollTop: number;
    withScrollPosition(update: ScrollPosition): ScrollState;
  }
  /** The scroll model behind every scrollable area of the editor. */
  export class Scrollable {
    _state: ScrollState;
    _smoothScrolling: object | null;
    setScrollPositionSmooth(update: ScrollPosition, reuseAnimation?: boolean): void;
  }
}
