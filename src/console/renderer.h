// Sends the terminal what the screen holds: only what differs from what the terminal
// already shows, with absolute cursor moves, in one write.
#pragma once

#include <array>
#include <string>

#include "console/charset.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace talwick {

class Renderer {
 public:
  Renderer(Terminal& terminal, Charset charset) : terminal_(terminal), charset_(charset) {}
  // Brings the terminal up to date with `screen` and places its cursor.
  void Present(const Screen& screen);
  // The terminal's content is unknown: the next Present sends everything.
  void Invalidate() { known_ = false; }

 private:
  Terminal& terminal_;
  Charset charset_;
  bool known_ = false;
  TerminalSize size_{};
  std::array<Cell, kScreenRows * kScreenCols> shown_{};
};

}  // namespace talwick
