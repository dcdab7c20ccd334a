/*
 * Options for opening a shell window: title, size and its lower bounds, frame, background colour
 * and the web context menu.
 */
#pragma once
#include <cstdint>
#include <string>

namespace tv::shell {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct WindowOptions {
  std::string title;
  int width = 1400;
  int height = 900;
  int minWidth = 800;
  int minHeight = 500;
  bool frameless = true;
  Rgba background{30, 31, 34, 1};
  bool webContextMenu = false;
};

}  // namespace tv::shell
