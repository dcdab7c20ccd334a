// Smooth scrolling without idle animations. The editor library starts a smooth-scroll animation
// even when a reveal leaves the view where it is, and typing reveals the cursor on every key:
// each key then paid for some eight extra frames of an animation that moved nothing. A reveal
// with nowhere to go now returns at once; every real smooth scroll is unchanged.

import { Scrollable } from 'monaco-editor/esm/vs/base/common/scrollable.js';

const smooth = Scrollable.prototype.setScrollPositionSmooth;

Scrollable.prototype.setScrollPositionSmooth = function (this: Scrollable, update, reuseAnimation) {
  if (!this._smoothScrolling) {
    const target = this._state.withScrollPosition(update);
    if (target.scrollLeft === this._state.scrollLeft && target.scrollTop === this._state.scrollTop) return;
  }
  smooth.call(this, update, reuseAnimation);
};
