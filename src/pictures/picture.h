// The picture stream: rows of code page 437 text with the two ANSI sequences the
// pictures use, cursor forward (ESC [ n C) and select graphic rendition (ESC [ ... m).
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"

namespace talwick {

// ANSI numbers its eight colours red first, the PC blue first: gives a colour's number in
// the other's order. Swapping twice gives the number back.
constexpr int OtherColourOrder(int colour) {
  constexpr int kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwapped[colour & 7];
}

// The rendition state of the picture stream. It is the console's own and lasts
// across writes, as an ANSI console driver's does; it never touches Set colour.
struct PictureState {
  int fg = 7;  // ANSI order mapped to the PC palette, 0-7
  bool bright = false;
  int bg = 0;
  // An escape sequence cut off at the end of one write goes on in the next.
  std::string pending;
  Colour colour() const;
};

// Interprets `bytes` onto the screen at its cursor. CR returns to column 1, LF moves
// down a row (scrolling on row 25), other bytes are characters. Unknown or malformed
// sequences are dropped.
void InterpretPicture(Screen& screen, PictureState& state, std::string_view bytes);

// One whole picture onto the console's screen, past the positioned text layer; it leaves
// Set colour as it was. Every picture starts from the plain rendition and ends on it
// (ESC [0m), so no rendition or cut-off sequence outlives the write.
void WritePicture(Console& console, std::string_view picture);

}  // namespace talwick
