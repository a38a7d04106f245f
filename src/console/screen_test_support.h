// Reading the screen's cells back as text, for tests.
#pragma once

#include <string>

#include "console/screen.h"

namespace talwick {

// The characters of `length` cells from row, column.
inline std::string Text(const Screen& screen, int row, int col, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(screen.at(row, col + i).ch);
  return text;
}

inline bool RowBlank(const Screen& screen, int row) {
  return Text(screen, row, 1, kScreenCols) == std::string(kScreenCols, ' ');
}

// Every cell holds a blank (of any colour).
inline bool Blank(const Screen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!RowBlank(screen, row)) return false;
  }
  return true;
}

}  // namespace talwick
