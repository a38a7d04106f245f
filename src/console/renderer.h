// Sends the terminal what the screen holds: only what differs from what the terminal
// already shows, with absolute cursor moves, in one write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace talwick {

class Renderer {
 public:
  Renderer(Terminal& terminal, Charset charset) : terminal_(terminal), charset_(charset) {}
  // Brings the terminal up to date with `screen` and places its cursor. The screen may
  // be of any size, and of another size than at the last call (the terminal's content
  // then counts as unknown). The terminal must be as wide as the screen and as tall as
  // all of it but its last row (which the program's 80x25 screens leave to the cursor);
  // a smaller one is asked to be enlarged until it is.
  void Present(const Screen& screen);
  // The terminal's content is unknown: the next Present sends everything.
  void Invalidate() { known_ = false; }
  // The terminal turned out to show another character set: the next Present sends
  // everything in it.
  void SetCharset(Charset charset) {
    if (charset != charset_) known_ = false;
    charset_ = charset;
  }

 private:
  // The terminal's current graphic rendition; -1 is unknown. On UTF-8 terminals `fg` is
  // the PC colour 0-15 and `bold` stays off; on PC-ANSI ones `fg` is 0-7 and `bold`
  // makes it bright.
  struct Pen {
    int fg = -1;
    int bold = -1;
    int blink = -1;
    int bg = -1;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  void AskToEnlarge(std::string& out, const Screen& screen);
  void EraseAll(std::string& out);
  void SendCell(std::string& out, int row, int col, const Cell& cell);
  void MoveTo(std::string& out, int row, int col);
  void SetPen(std::string& out, const Cell& cell);
  Pen PenFor(const Cell& cell) const;
  bool PenFits(const Cell& cell) const;
  void AppendGlyph(std::string& out, std::uint8_t ch) const;
  bool ScrollsIfWritten(int row, int col) const;
  int Index(int row, int col) const { return (row - 1) * cols_ + (col - 1); }

  Terminal& terminal_;
  Charset charset_;
  bool known_ = false;
  bool asking_ = false;  // the terminal shows the request to enlarge it
  TerminalSize size_{};
  int rows_ = 0;  // the size of the screen last presented
  int cols_ = 0;
  std::vector<Cell> shown_;  // what the terminal shows of it, when `known_`
  Pen pen_;
  int cursor_row_ = 0;  // where the terminal's cursor is; 0 when unknown
  int cursor_col_ = 0;
};

}  // namespace talwick
