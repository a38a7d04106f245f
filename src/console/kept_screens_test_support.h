// Full screens of box art in many colours, for the renderer's tests: the program's four
// pictures as drawn on a cleared screen, kept cell by cell in testdata/picture<N>.cells
// (the pictures' own test keeps the files as the pictures draw).
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "base/test_files_support.h"
#include "console/screen.h"

namespace talwick {

// "cursor ROW COL", then a line a row: each cell as four hex digits, the character, the
// foreground, and the background plus 8 when it blinks.
inline std::string KeptScreenText(const Screen& screen) {
  std::string text = "cursor " + std::to_string(screen.cursor_row()) + " " +
                     std::to_string(screen.cursor_col()) + "\n";
  auto hex = [&text](unsigned digit) { text += "0123456789ABCDEF"[digit & 0xF]; };
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int col = 1; col <= screen.cols(); ++col) {
      const Cell& c = screen.at(row, col);
      hex(c.ch >> 4);
      hex(c.ch);
      hex(c.colour.fg);
      hex(c.colour.bg + (c.colour.blink ? 8 : 0));
    }
    text += '\n';
  }
  return text;
}

inline Screen KeptScreenFromText(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  int cursor_row = 1;
  int cursor_col = 1;
  in >> word >> cursor_row >> cursor_col;
  Screen screen;
  screen.Clear(Colour{});
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string line;
    in >> line;
    for (int col = 1; col <= screen.cols() && 4 * col <= static_cast<int>(line.size()); ++col) {
      unsigned digits = std::stoul(line.substr(4 * (col - 1), 4), nullptr, 16);
      unsigned back = digits & 0xF;
      screen.at(row, col) = Cell{static_cast<std::uint8_t>(digits >> 8),
                                 Colour{static_cast<std::uint8_t>((digits >> 4) & 0xF), back >= 8,
                                        static_cast<std::uint8_t>(back & 7)}};
    }
  }
  screen.MoveTo(cursor_row, cursor_col);
  return screen;
}

inline std::filesystem::path KeptPicturePath(int number) {
  return std::filesystem::path(TALWICK_SOURCE_DIR) / "src/console/testdata" /
         ("picture" + std::to_string(number) + ".cells");
}

// Picture 1 (the menu), 3, 4 or 5, as drawn on a cleared screen.
inline Screen KeptPicture(int number) {
  return KeptScreenFromText(ReadWholeFile(KeptPicturePath(number)));
}

}  // namespace talwick
