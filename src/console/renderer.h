// Sends the terminal what the screen holds, in one write: the cheapest bytes that bring
// it from what it shows to the new screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace talwick {

class Renderer {
 public:
  // kCheapest erases where that is shorter than writing blanks: the whole display, the
  // rest of a line, and (on UTF-8 terminals, which know it) a run of characters; always
  // with a black background set first, so what is erased is blank on black. A terminal
  // that erases in its own background whatever is set (no back colour erase) has its
  // blanks sent as blanks in their colours, an erase only clearing the way. Where rows
  // moved up or down together (a pager's line or a few), UTF-8 terminals have them moved
  // by deleting and inserting lines, and only the rows that came in are sent. It never
  // sends more than the screen drawn from scratch, nor more than kCellsOnly, which sends
  // the changed cells and nothing else (kept to measure the other against).
  enum class Method { kCheapest, kCellsOnly };

  Renderer(Terminal& terminal, Charset charset, Method method = Method::kCheapest)
      : terminal_(terminal), charset_(charset), method_(method) {}
  // How the next Presents send (a copy of a renderer, set to kCellsOnly, tells what the
  // changed cells alone would cost from the same terminal state).
  void SetMethod(Method method) { method_ = method; }
  // Brings the terminal up to date with `screen` and places its cursor. The screen may
  // be of any size, and of another size than at the last call (the terminal's content
  // then counts as unknown). The terminal must be as wide as the screen and as tall as
  // all of it but its last row (which the program's 80x25 screens leave to the cursor);
  // a smaller one is asked to be enlarged until it is.
  void Present(const Screen& screen);
  // On a UTF-8 terminal that keeps a scroll region, all rows of the screen but its last
  // scroll in a region of their own, set with the first screen sent and kept: a pager's
  // lines then move all together by an index or a reverse index at the region's edge,
  // and its status line stays where it is. Where it pays, the rows that stay are sent
  // before the others are moved, and the cursor moves back along a row. Off at first.
  void ScrollAboveLastRow(bool on) {
    if (on != region_above_last_) known_ = false;
    region_above_last_ = on;
  }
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
    int reverse = 0;  // reverse video: only ever turned on where rows scroll in a region
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // What the terminal shows, with its pen and cursor (row 0 when unknown), and the bytes
  // that take it there. Each way of sending a screen is drafted on a copy.
  struct Draft {
    std::string out;
    std::vector<Cell> cells;
    Pen pen;
    int cursor_row = 0;
    int cursor_col = 0;
    // The last row of the scroll region, which starts at the first row: 0 for the whole
    // screen, kRegionUnknown when it is not known.
    int region_bottom = kRegionUnknown;
  };
  static constexpr int kRegionUnknown = -1;
  static constexpr int kToTheLastRow = 0;  // SendRows: every row from `from` on, the cursor placed

  class RowTrial;

  Draft FromScratch(const Screen& screen) const;
  Draft Diff(const Screen& screen, bool erase) const;
  std::optional<Draft> Scrolled(const Screen& screen) const;
  void ScrollRows(Draft& d, int top, int bottom, int by) const;
  std::optional<Draft> ScrolledInRegion(const Screen& screen, int top, int bottom, int by) const;
  void ScrollInRegion(Draft& d, const Screen& screen, int by) const;
  // Rows scroll above the last one on this terminal: asked for, and a UTF-8 one.
  bool KeepsRegion() const { return region_above_last_ && charset_ == Charset::kUtf8; }
  int KeptRegionBottom() const;
  void SetRegion(Draft& d, int bottom) const;
  void SendRows(Draft& d, const Screen& screen, bool erase, int from = 1,
                int to = kToTheLastRow) const;
  void SendRow(Draft& d, const Screen& screen, int row, int from, int to, bool erase) const;
  void SendRowErasingFrom(Draft& d, const Screen& screen, int row, int col) const;
  void AskToEnlarge(std::string& out, const Screen& screen);
  void EraseAll(Draft& d) const;
  void EraseLine(Draft& d, int row, int col) const;
  void EraseChars(Draft& d, int row, int col, int count) const;
  void SendCell(Draft& d, int row, int col, const Cell& cell) const;
  void MoveTo(Draft& d, int row, int col) const;
  void SetPen(Draft& d, const Cell& cell, bool erasing = false) const;
  Pen PenFor(const Cell& cell) const;
  bool PenFits(const Pen& pen, const Cell& cell) const;
  void AppendGlyph(std::string& out, std::uint8_t ch) const;
  bool ScrollsIfWritten(int row, int col) const;
  int Index(int row, int col) const { return (row - 1) * cols_ + (col - 1); }

  Terminal& terminal_;
  Charset charset_;
  Method method_;
  bool region_above_last_ = false;
  bool known_ = false;
  bool asking_ = false;  // the terminal shows the request to enlarge it
  TerminalSize size_{};
  int rows_ = 0;  // the size of the screen last presented
  int cols_ = 0;
  Draft shown_;  // what the terminal shows of it, when `known_`; its `out` stays empty
  Cell erased_{' ', Colour{7, false, 0}};  // what an erase leaves on this terminal
};

}  // namespace talwick
