/*
 * Keeps coloured cells row by row in one vector, with a cursor that stays inside the grid. Put
 * wraps through NewLine, and LineFeed scrolls instead of moving once the cursor is on the last
 * row.
 */
#include "console/screen.h"

#include <algorithm>

namespace talwick {

Screen::Screen(int rows, int cols)
    : rows_(std::max(rows, 1)),
      cols_(std::max(cols, 1)),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_)) {}

void Screen::Clear(Colour colour) {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', colour});
  // Rows uncovered by later scrolling take this colour, not that of the last Put.
  scroll_colour_ = colour;
  row_ = 1;
  col_ = 1;
  cursor_free_ = false;
}

void Screen::MoveTo(int row, int col) {
  cursor_free_ = false;
  row_ = std::clamp(row, 1, rows_);
  col_ = std::clamp(col, 1, cols_);
}

void Screen::Put(std::uint8_t ch, Colour colour) {
  at(row_, col_) = Cell{ch, colour};
  if (col_ < cols_) {
    ++col_;
  } else {
    NewLine();
  }
}

void Screen::LineFeed() {
  if (row_ < rows_) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void Screen::NewLine() {
  CarriageReturn();
  LineFeed();
}

void Screen::CursorForward(int n) { col_ = std::clamp(col_ + std::max(n, 0), 1, cols_); }

void Screen::ScrollUp() {
  // A forward copy suits this overlap, as the destination starts before the source.
  std::copy(cells_.begin() + cols_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - cols_, cells_.end(), Cell{' ', scroll_colour_});
}

}  // namespace talwick
