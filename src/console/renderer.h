// Sends the terminal what the screen holds: only what differs from what the terminal
// already shows, with absolute cursor moves, in one write.
#pragma once

#include <array>
#include <cstdint>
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

  void AskToEnlarge(std::string& out);
  void EraseAll(std::string& out);
  void SendCell(std::string& out, int row, int col, const Cell& cell);
  void MoveTo(std::string& out, int row, int col);
  void SetPen(std::string& out, const Cell& cell);
  Pen PenFor(const Cell& cell) const;
  bool PenFits(const Cell& cell) const;
  void AppendGlyph(std::string& out, std::uint8_t ch) const;
  bool ScrollsIfWritten(int row, int col) const;

  Terminal& terminal_;
  Charset charset_;
  bool known_ = false;
  bool asking_ = false;  // the terminal shows the request to enlarge it
  TerminalSize size_{};
  std::array<Cell, kScreenRows * kScreenCols> shown_{};
  Pen pen_;
  int cursor_row_ = 0;  // where the terminal's cursor is; 0 when unknown
  int cursor_col_ = 0;
};

}  // namespace talwick
