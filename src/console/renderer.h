// Sends the terminal what the screen holds, in one write: the cheapest bytes that bring
// it from what it shows to the new screen. The choice of bytes is a pure function of the
// frame the terminal shows, the next one and what the terminal can do (NextFrame); the
// Renderer around it asks the terminal its size and capabilities and writes the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_capabilities.h"

namespace talwick {

// kCheapest erases where that is shorter than writing blanks: the whole display, the
// rest of a line, and a run of characters, where the terminal knows each; always with a
// black background set first, so what is erased is blank on black. A terminal that erases
// in its own background whatever is set (no back colour erase) has its blanks sent as
// blanks in their colours, an erase only clearing the way. Where rows moved up or down
// together (a pager's line or a few), a terminal that deletes and inserts lines has them
// moved so, and only the rows that came in are sent. It never sends more than the screen
// drawn from scratch, nor more than kCellsOnly, which sends the changed cells and nothing
// else (kept to measure the other against).
enum class RenderMethod { kCheapest, kCellsOnly };

// What the bytes depend on besides the two frames.
struct DisplayProfile {
  Charset charset = Charset::kUtf8;
  TerminalCapabilities caps;
  TerminalSize size;
  RenderMethod method = RenderMethod::kCheapest;
  // All rows of the screen but its last scroll in a region of their own, where the
  // terminal has one (see Renderer::ScrollAboveLastRow).
  bool region_above_last = false;
};

// The terminal's current graphic rendition; -1 is unknown. On UTF-8 terminals `fg` is the
// PC colour 0-15 and `bold` stays off; on PC-ANSI ones `fg` is 0-7 and `bold` makes it
// bright.
struct Pen {
  int fg = -1;
  int bold = -1;
  int blink = -1;
  int bg = -1;
  int reverse = 0;  // reverse video: only ever turned on where rows scroll in a region
  friend bool operator==(const Pen&, const Pen&) = default;
};

// What the terminal shows, as far as the program knows: the cells of the last screen
// sent, the pen and the cursor (row 0 when unknown), the scroll region.
struct ShownFrame {
  static constexpr int kRegionUnknown = -1;
  bool known = false;   // false: the content is unknown, the next frame is sent whole
  bool asking = false;  // the terminal shows the request to enlarge it
  int rows = 0;         // the size of the screen last sent
  int cols = 0;
  std::vector<Cell> cells;
  Pen pen;
  int cursor_row = 0;
  int cursor_col = 0;
  // The last row of the scroll region, which starts at the first row: 0 for the whole
  // screen, kRegionUnknown when it is not known.
  int region_bottom = kRegionUnknown;
};

struct FrameUpdate {
  std::string bytes;
  ShownFrame shown;  // what the terminal shows once it has the bytes
};

// The bytes that take a terminal of `profile` from `last` to `next`, and what it then
// shows. The screen may be of any size, and of another size than `last` (the terminal's
// content then counts as unknown). The terminal must be as wide as the screen and as tall
// as all of it but its last row (which the program's 80x25 screens leave to the cursor); a
// smaller one is asked to be enlarged until it is.
FrameUpdate NextFrame(const ShownFrame& last, const Screen& next, const DisplayProfile& profile);

class Renderer {
 public:
  using Method = RenderMethod;

  Renderer(Terminal& terminal, Charset charset, Method method = Method::kCheapest)
      : terminal_(terminal) {
    profile_.charset = charset;
    profile_.method = method;
  }
  // How the next Presents send (a copy of a renderer, set to kCellsOnly, tells what the
  // changed cells alone would cost from the same terminal state).
  void SetMethod(Method method) { profile_.method = method; }
  // Brings the terminal up to date with `screen` and places its cursor.
  void Present(const Screen& screen);
  // On a terminal that keeps a scroll region, all rows of the screen but its last scroll
  // in a region of their own, set with the first screen sent and kept: a pager's lines
  // then move all together by an index or a reverse index at the region's edge, and its
  // status line stays where it is. Where it pays, the rows that stay are sent before the
  // others are moved, and the cursor moves back along a row. Off at first.
  void ScrollAboveLastRow(bool on) {
    if (on != profile_.region_above_last) shown_.known = false;
    profile_.region_above_last = on;
  }
  // The terminal's content is unknown: the next Present sends everything.
  void Invalidate() { shown_.known = false; }
  // The terminal turned out to show another character set: the next Present sends
  // everything in it.
  void SetCharset(Charset charset) {
    if (charset != profile_.charset) shown_.known = false;
    profile_.charset = charset;
  }

 private:
  Terminal& terminal_;
  DisplayProfile profile_;
  ShownFrame shown_;
};

}  // namespace talwick
