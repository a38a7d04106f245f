#include "console/renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace talwick {
namespace {

// ANSI colour numbers in the PC palette's order (PC 1 is blue, ANSI 1 is red).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bytes a PC-ANSI terminal obeys instead of showing (bell, backspace, tab, line feed,
// form feed, carriage return, escape) go out as a look-alike that is only shown.
constexpr std::uint8_t kShownInstead[32] = {
    ' ',  0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF9, 0xDB, 'o',  0xDB, 0x0B, '+',  0x0E, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, '<',  0x1C, 0x1D, 0x1E, 0x1F};

bool IsBlank(const Cell& cell) { return cell.ch == ' '; }

// What the terminal shows for a cell: a blank (space or NUL) looks the same whatever
// its foreground and blink, so those are dropped and blanks compare by background alone.
Cell AsShown(const Cell& cell) {
  Colour colour{static_cast<std::uint8_t>(cell.colour.fg & 15), cell.colour.blink,
                static_cast<std::uint8_t>(cell.colour.bg & 7)};
  if (cell.ch == ' ' || cell.ch == 0) return Cell{' ', Colour{7, false, colour.bg}};
  return Cell{cell.ch, colour};
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendCup(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 1 || col != 1) AppendNumber(out, row);
  if (col != 1) {
    out += ';';
    AppendNumber(out, col);
  }
  out += 'H';
}

// The rows a terminal needs to show `screen`: all but the last one.
int MinimumRows(const Screen& screen) { return std::max(screen.rows() - 1, 1); }

}  // namespace

void Renderer::Present(const Screen& screen) {
  TerminalSize size = terminal_.Size();
  if (terminal_.TakeRedrawRequest() || !(size == size_)) known_ = false;
  if (screen.rows() != rows_ || screen.cols() != cols_) {
    rows_ = screen.rows();
    cols_ = screen.cols();
    shown_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), Cell{});
    known_ = false;
  }
  size_ = size;
  std::string out;
  if (size.rows < MinimumRows(screen) || size.cols < cols_) {
    if (!known_ || !asking_) AskToEnlarge(out, screen);
  } else {
    if (asking_) known_ = false;
    asking_ = false;
    if (!known_) EraseAll(out);
    int rows = std::min(rows_, size.rows);
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= cols_; ++col) {
        Cell want = AsShown(screen.at(row, col));
        if (want == shown_[Index(row, col)] || ScrollsIfWritten(row, col)) continue;
        SendCell(out, row, col, want);
      }
    }
    MoveTo(out, std::min(screen.cursor_row(), rows), screen.cursor_col());
  }
  if (!out.empty()) terminal_.Write(out);
}

void Renderer::AskToEnlarge(std::string& out, const Screen& screen) {
  out += "\x1b[0m\x1b[2J\x1b[H";
  std::string request = "Please enlarge the terminal to at least " + std::to_string(cols_) + "x" +
                        std::to_string(MinimumRows(screen));
  out += request.substr(0, static_cast<size_t>(std::max(size_.cols - 1, 0)));
  pen_ = Pen{-1, 0, 0, -1};
  cursor_row_ = cursor_col_ = 0;
  asking_ = true;
  known_ = true;
}

// Black background first, so the erase leaves blank-on-black cells that need not be sent.
void Renderer::EraseAll(std::string& out) {
  out += "\x1b[0;40m\x1b[2J";
  pen_ = Pen{-1, 0, 0, 0};
  std::fill(shown_.begin(), shown_.end(), Cell{' ', Colour{7, false, 0}});
  cursor_row_ = cursor_col_ = 0;
  known_ = true;
}

void Renderer::SendCell(std::string& out, int row, int col, const Cell& cell) {
  MoveTo(out, row, col);
  SetPen(out, cell);
  AppendGlyph(out, cell.ch);
  shown_[Index(row, col)] = cell;
  if (col < cols_ || size_.cols > cols_) {
    cursor_col_ = col + 1;
  } else {
    // The last column of a terminal just as wide: the cursor waits to wrap, or has wrapped.
    cursor_row_ = cursor_col_ = 0;
  }
}

// An absolute move, unless the cursor is there already or rewriting the few unchanged
// cells in between is shorter.
void Renderer::MoveTo(std::string& out, int row, int col) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  std::string move;
  AppendCup(move, row, col);
  if (cursor_row_ == row && cursor_col_ > 0 && cursor_col_ < col) {
    std::string fill;
    int c = cursor_col_;
    for (; c < col && fill.size() < move.size(); ++c) {
      const Cell& cell = shown_[Index(row, c)];
      if (!PenFits(cell)) break;
      AppendGlyph(fill, cell.ch);
    }
    if (c == col && fill.size() < move.size()) move = fill;
  }
  out += move;
  cursor_row_ = row;
  cursor_col_ = col;
}

Renderer::Pen Renderer::PenFor(const Cell& cell) const {
  const Colour& colour = cell.colour;
  if (charset_ == Charset::kCp437) {
    return Pen{colour.fg & 7, colour.fg >= 8 ? 1 : 0, colour.blink ? 1 : 0, colour.bg};
  }
  return Pen{colour.fg, 0, colour.blink ? 1 : 0, colour.bg};
}

bool Renderer::PenFits(const Cell& cell) const {
  if (IsBlank(cell)) return pen_.bg == cell.colour.bg;
  return pen_ == PenFor(cell);
}

// The fewest parameters that take the pen to the cell's colours. Bold and blink can only
// be turned off by a reset (PC-ANSI terminals know no other way), which forgets the rest.
void Renderer::SetPen(std::string& out, const Cell& cell) {
  if (PenFits(cell)) return;
  Pen want = PenFor(cell);
  if (IsBlank(cell)) {
    // A blank needs its background only; it keeps whatever foreground is set.
    want.fg = pen_.fg;
    want.bold = pen_.bold;
    want.blink = pen_.blink;
  }
  std::string params;
  auto add = [&](int n) {
    if (!params.empty()) params += ';';
    AppendNumber(params, n);
  };
  if ((pen_.bold != 0 && want.bold == 0) || (pen_.blink != 0 && want.blink == 0)) {
    add(0);
    pen_ = Pen{-1, 0, 0, -1};
  }
  if (want.bold == 1 && pen_.bold != 1) add(1);
  if (want.blink == 1 && pen_.blink != 1) add(5);
  if (want.fg != pen_.fg && want.fg >= 0) {
    if (charset_ == Charset::kCp437 || want.fg < 8) {
      add(30 + kAnsiOfPc[want.fg & 7]);
    } else {
      add(90 + kAnsiOfPc[want.fg & 7]);
    }
  }
  if (want.bg != pen_.bg) add(40 + kAnsiOfPc[want.bg & 7]);
  pen_ = want;
  out += "\x1b[";
  out += params;
  out += 'm';
}

void Renderer::AppendGlyph(std::string& out, std::uint8_t ch) const {
  if (charset_ == Charset::kCp437) {
    out += static_cast<char>(ch < 32 ? kShownInstead[ch] : ch);
  } else {
    AppendUtf8(out, Cp437ToUnicode(ch));
  }
}

// PC-ANSI terminals wrap as soon as the last column is written, so the bottom right
// cell of one that is exactly as large as the screen shown would scroll it; it is left
// alone there. Unicode terminals wait at the margin and never scroll from it.
bool Renderer::ScrollsIfWritten(int row, int col) const {
  return charset_ == Charset::kCp437 && col == cols_ && size_.cols == cols_ && row == size_.rows;
}

}  // namespace talwick
