#include "console/screen.h"

#include <algorithm>

namespace talwick {

void Screen::Clear(Colour colour) {
  cells_.fill(Cell{' ', colour});
  scroll_colour_ = colour;
  row_ = 1;
  col_ = 1;
}

void Screen::MoveTo(int row, int col) {
  row_ = std::clamp(row, 1, kScreenRows);
  col_ = std::clamp(col, 1, kScreenCols);
}

void Screen::Put(std::uint8_t ch, Colour colour) {
  at(row_, col_) = Cell{ch, colour};
  if (col_ < kScreenCols) {
    ++col_;
  } else {
    NewLine();
  }
}

void Screen::LineFeed() {
  if (row_ < kScreenRows) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void Screen::NewLine() {
  CarriageReturn();
  LineFeed();
}

void Screen::CursorForward(int n) { col_ = std::clamp(col_ + std::max(n, 0), 1, kScreenCols); }

void Screen::ScrollUp() {
  std::copy(cells_.begin() + kScreenCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kScreenCols, cells_.end(), Cell{' ', scroll_colour_});
}

}  // namespace talwick
