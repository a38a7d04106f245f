// Fuzzes the picture stream interpreter, split into two writes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pictures/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace talwick;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Screen screen;
  PictureState state;
  // The cut can fall inside an escape sequence, which makes the second write resume from the
  // pending bytes.
  std::size_t half = size / 2;
  InterpretPicture(screen, state, bytes.substr(0, half));
  InterpretPicture(screen, state, bytes.substr(half));
  // Rows and columns count from 1, and no stream may move the cursor off the screen.
  if (screen.cursor_row() < 1 || screen.cursor_row() > kScreenRows) __builtin_trap();
  if (screen.cursor_col() < 1 || screen.cursor_col() > kScreenCols) __builtin_trap();
  return 0;
}
